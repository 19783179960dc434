#pragma once
// An HTTP server on 127.0.0.1, in a thread of its own: every request gets a 200 head and a
// body of so many spaces as fast as the client takes them, the server holding one piece.

#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <memory>
#include <thread>

namespace sotrix::test {

class FloodServer {
public:
    explicit FloodServer(qint64 bodyBytes) {
        thread_ = std::jthread([this, bodyBytes](std::stop_token stop) {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            port_ = server.serverPort();
            port_.notify_all();
            const QByteArray piece(1 << 20, ' ');
            while (!stop.stop_requested()) {
                if (!server.waitForNewConnection(50)) continue;
                const std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
                QByteArray head;
                while (!head.contains("\r\n\r\n") && socket->waitForReadyRead(1000)) head += socket->readAll();
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<?xml version=\"1.0\"?>");
                const auto open = [&] { return socket->state() == QAbstractSocket::ConnectedState && !stop.stop_requested(); };
                for (qint64 left = bodyBytes; left > 0 && open(); left -= piece.size()) {
                    socket->write(piece);
                    while (socket->bytesToWrite() > piece.size() && open()) socket->waitForBytesWritten(50);
                }
            }
        });
        port_.wait(0);
    }
    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_.load()).arg(path); }

private:
    std::atomic<quint16> port_ = 0;
    std::jthread thread_;
};

}  // namespace sotrix::test
