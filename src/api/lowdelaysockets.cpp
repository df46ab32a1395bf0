#include "lowdelaysockets.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

// The peer port of a connected TCP socket, or 0.
quint16 tcpPeerPort(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return 0;
    int protocol = 0;
    socklen_t length = sizeof protocol;
    if (::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0
        || protocol != IPPROTO_TCP)
        return 0;
    sockaddr_storage peer {};
    length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return 0;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
    return 0;
}

} // namespace

QList<int> tcpSocketsTo(quint16 port)
{
    // Qt keeps its sockets to itself: the process's descriptors are where
    // they can be found. A descriptor that closes meanwhile fails a call and
    // is passed over.
    QList<int> sockets;
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return sockets;
    const int own = ::dirfd(fds);
    while (const dirent *entry = ::readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != own && tcpPeerPort(int(fd)) == port)
            sockets << int(fd);
    }
    ::closedir(fds);
    return sockets;
}

int setLowDelayOnSocketsTo(quint16 port)
{
    int count = 0;
    const int on = 1;
    for (const int fd : tcpSocketsTo(port)) {
        if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0)
            ++count;
    }
    return count;
}

void keepConnectionsLowDelay(QNetworkAccessManager *manager)
{
    QObject::connect(manager, &QNetworkAccessManager::encrypted, manager, [](QNetworkReply *reply) {
        const QUrl url = reply->url();
        const quint16 port = quint16(url.port(443));
        if (setLowDelayOnSocketsTo(port) == 0)
            qWarning().noquote() << "SharedNetworkManager: no connection to"
                                 << url.host() + ':' + QString::number(port)
                                 << "found for TCP_NODELAY; its requests may wait for"
                                    " acknowledgements";
    });
}
