#pragma once
// An HTTP server on 127.0.0.1, in a thread of its own as a server on another machine would
// be: every request gets a 200 head and a body of so many spaces, written as fast as the
// client takes them. It holds no more than a piece itself, so that what a test measures
// is what the client keeps.

#include <QString>

#include <atomic>
#include <thread>

namespace sotrix::test {

class FloodServer {
public:
    explicit FloodServer(qint64 bodyBytes);
    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_.load()).arg(path); }

private:
    std::atomic<quint16> port_ = 0;
    std::jthread thread_;
};

}  // namespace sotrix::test
