// A web server on 127.0.0.1 for browser tests: answers every GET with a small page
// naming the path asked for, or holds the answer back while hold is set, so a test
// can see a page that is still loading. Records every path asked for.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class TLocalHttp : public QTcpServer {
 public:
  TLocalHttp() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
      }
    });
  }
  QString base() const { return QString("http://127.0.0.1:%1/").arg(serverPort()); }

  bool hold = false;
  QStringList paths;

 private:
  void answer(QTcpSocket* s) {
    const QByteArray request = s->readAll();
    const QList<QByteArray> words = request.split(' ');
    const QByteArray path = words.size() > 1 ? words[1] : QByteArray("/");
    paths << QString::fromLatin1(path);
    if (hold) return;
    const QByteArray body =
        "<html><head><title>web</title></head><body>asked " + path + "</body></html>";
    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    s->disconnectFromHost();
  }
};
