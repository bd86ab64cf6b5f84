#pragma once
// A small HTTP server on a free loopback port for the web engine's tests: fixed pages and
// redirects by path, and the paths asked for. It answers on the test's own event loop, so
// pages load while the test waits (RunUntil). Header only; its tests link Qt Network.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class TPageServer {
public:
    TPageServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
        });
    }

    // http://127.0.0.1:PORT
    QByteArray Base() const { return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()); }
    // 127.0.0.1:PORT, as an advert-server pattern names the server.
    QByteArray HostAndPort() const { return "127.0.0.1:" + QByteArray::number(server_.serverPort()); }

    void Page(const QByteArray& Path, const QByteArray& Html) { pages_[Path] = {200, Html, {}}; }
    void Redirect(const QByteArray& Path, const QByteArray& Location) { pages_[Path] = {302, {}, Location}; }

    // The paths asked for, in order, without their queries.
    QList<QByteArray> Asked;

private:
    struct TPage {
        int status;
        QByteArray body;
        QByteArray location;
    };

    void Serve(QTcpSocket* socket)
    {
        QByteArray& request = buffers_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        QByteArray path = request.split(' ').value(1);
        buffers_.remove(socket);
        path = path.left(path.indexOf('?') >= 0 ? path.indexOf('?') : path.size());
        Asked << path;
        QByteArray reply;
        const auto page = pages_.constFind(path);
        if (page == pages_.constEnd()) {
            reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        } else if (page->status == 302) {
            reply = "HTTP/1.0 302 Found\r\nLocation: " + page->location + "\r\nContent-Length: 0\r\n\r\n";
        } else {
            reply = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                    QByteArray::number(page->body.size()) + "\r\n\r\n" + page->body;
        }
        socket->write(reply);
        socket->disconnectFromHost();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer server_;
    QHash<QByteArray, TPage> pages_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};
