#include "fuzzapp.h"

#include "fuzzlog.h"

#include "api/accesstokenstore.h"
#include "core/globals.h"
#include "entities/imagedownloader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpServer>

namespace {

bool g_downloading = false;

// A loopback port that nothing listens on: bound once, then released.
quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 9;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

namespace FuzzApp {

void startApp()
{
    FuzzLog::silence();
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tavo-fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), closedPort()));
    ImageDownloader *downloads = Globals::instance().imageDownloader();
    QObject::connect(downloads, &ImageDownloader::downloadingStarted, [] { g_downloading = true; });
    QObject::connect(downloads, &ImageDownloader::downloadingFinished,
                     [] { g_downloading = false; });
}

void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (g_downloading && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A token that a reply stored is written on a thread of its own: none
    // may still be on its way when the fuzzer ends the process, whose exit
    // takes down Qt's application data under it.
    finishAccessTokenWrites();
}

} // namespace FuzzApp
