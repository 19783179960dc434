/*
 * Runs an HTTP server on a free loopback port in its own thread: each request's head is read to
 * its blank line, then answered with a 200 head, an XML declaration and bodyBytes spaces.
 */
#include "FloodServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace sotrix::test {

FloodServer::FloodServer(qint64 bodyBytes) {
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
            // Queues 1 MiB pieces, the next only once under a piece is pending; a closed client or
            // a stop request ends the body.
            for (qint64 left = bodyBytes; left > 0 && open(); left -= piece.size()) {
                socket->write(piece);
                while (socket->bytesToWrite() > piece.size() && open()) socket->waitForBytesWritten(50);
            }
        }
    });
    // Blocks until the thread stores a port other than 0.
    port_.wait(0);
}

}  // namespace sotrix::test
