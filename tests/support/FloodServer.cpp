#include "FloodServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace sotrix::test {
namespace {

constexpr qint64 kPiece = 1 << 20;

}  // namespace

FloodServer::FloodServer(qint64 bodyBytes) : bodyBytes_(bodyBytes) {
    anchor_.moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(&anchor_, [this] { listen(); }, Qt::BlockingQueuedConnection);
}

FloodServer::~FloodServer() {
    QMetaObject::invokeMethod(&anchor_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QString FloodServer::url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }

QStringList FloodServer::requests() const {
    const QMutexLocker lock(&mutex_);
    return requests_;
}

void FloodServer::listen() {
    server_ = std::make_unique<QTcpServer>();
    EXPECT_TRUE(server_->listen(QHostAddress::LocalHost, 0));
    port_ = server_->serverPort();
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) answer(socket);
    });
}

void FloodServer::answer(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto head = std::make_shared<QByteArray>();
    auto left = std::make_shared<qint64>(bodyBytes_);
    const auto feed = [socket, left] {
        if (*left == 0 || socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() >= kPiece) return;
        const qint64 n = std::min(*left, kPiece);
        socket->write(QByteArray(n, ' '));
        *left -= n;
        if (*left == 0) socket->disconnectFromHost();
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head, feed] {
        const bool answered = head->contains("\r\n\r\n");
        *head += socket->readAll();
        if (answered || !head->contains("\r\n\r\n")) return;
        {
            const QMutexLocker lock(&mutex_);
            requests_ << QString::fromLatin1(*head);
        }
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<?xml version=\"1.0\"?>");
        feed();
    });
}

}  // namespace sotrix::test
