#pragma once
// The body of an HTTP reply, read as its bytes arrive and never kept past a cap. The
// reply's own buffer is bounded too: Qt's network thread then stops reading the socket
// until the bytes it holds are taken, so that a server sending without end costs the cap
// and that buffer, not what it sent.

#include <QByteArray>

class QNetworkReply;

namespace sotrix {

class CorpsBorne {
public:
    explicit CorpsBorne(qint64 cap) : cap_(cap) {}

    // Bounds reply's buffer and empties the body: called right after the request is made.
    // The reply then waits for its bytes to be taken: lit() is due on every readyRead.
    void suit(QNetworkReply& reply);
    // Takes what the reply holds; false once the body is past the cap, when the exchange
    // is to end (the bytes past it are left).
    bool lit(QNetworkReply& reply);
    const QByteArray& corps() const { return body_; }
    // Gives the body's room back.
    void vide() { body_ = QByteArray(); }

private:
    qint64 cap_;
    QByteArray body_;
};

}  // namespace sotrix
