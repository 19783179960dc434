#pragma once
// An HTTP server on 127.0.0.1, in a thread of its own as a server on another machine
// would be, that answers every request with a 200 head and a body of spaces as long as it
// was told, written only as fast as the socket takes it: the server itself never holds
// more than a piece, so that what a test measures is what the client keeps.

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace sotrix::test {

class FloodServer {
public:
    explicit FloodServer(qint64 bodyBytes);
    ~FloodServer();
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString& path) const;
    // The request heads received, one per connection.
    QStringList requests() const;

private:
    void listen();
    void answer(QTcpSocket* socket);

    const qint64 bodyBytes_;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    QStringList requests_;
    QThread thread_;
    QObject anchor_;  // lives in thread_
    std::unique_ptr<QTcpServer> server_;
};

}  // namespace sotrix::test
