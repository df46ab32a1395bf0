#pragma once

#include <QList>

class QNetworkAccessManager;

// Qt's HTTP client writes a request's header and its body in two writes.
// With Nagle's algorithm on, the body of every request on a kept-alive
// connection then waits for the server's delayed acknowledgement, about
// 40 ms. This turns Nagle's algorithm off (TCP_NODELAY) on each connection
// of `manager` as soon as it is encrypted: Qt's HTTP thread waits for the
// encrypted() handlers, so even the connection's first request leaves at
// once.
void keepConnectionsLowDelay(QNetworkAccessManager *manager);

// The process's connected TCP sockets whose peer port is `port`.
QList<int> tcpSocketsTo(quint16 port);
// Sets TCP_NODELAY on each of them; how many have it now.
int setLowDelayOnSocketsTo(quint16 port);
