#include "sharednetworkmanager.h"

#include "api/lowdelaysockets.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace {

std::shared_ptr<QNetworkAccessManager> makeManager()
{
    // Replies still refer to a replaced manager while their signals are
    // delivered: it goes through the event loop, never at once.
    auto *manager = new QNetworkAccessManager;
    keepConnectionsLowDelay(manager);
    return std::shared_ptr<QNetworkAccessManager>(manager, [](QNetworkAccessManager *manager) {
        if (QCoreApplication::instance())
            manager->deleteLater();
    });
}

std::shared_ptr<QNetworkAccessManager> &threadManager()
{
    thread_local std::shared_ptr<QNetworkAccessManager> manager;
    return manager;
}

} // namespace

std::shared_ptr<QNetworkAccessManager> sharedNetworkManager()
{
    auto &manager = threadManager();
    if (!manager)
        manager = makeManager();
    return manager;
}

void renewSharedNetworkManager()
{
    threadManager() = makeManager();
}
