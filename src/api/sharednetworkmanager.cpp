#include "sharednetworkmanager.h"

#include "api/lowdelaysockets.h"
#include "core/globals.h"
#include "core/globals_tables.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkConfigurationManager>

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

} // namespace

std::shared_ptr<QNetworkAccessManager> sharedNetworkManager()
{
    // A manager serves only the thread it lives in: each thread has its own,
    // which its holder lets go when the thread ends.
    std::shared_ptr<QNetworkAccessManager> &manager
        = Globals::instance().tables().networkManagers.localData();
    if (!manager)
        manager = makeManager();
    return manager;
}

void renewSharedNetworkManager()
{
    // The program does not let Qt poll the network's state (see the main
    // process's start): one look now, so that every manager that believes
    // the network is away hears of it coming back.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QNetworkConfigurationManager().updateConfigurations();
    QT_WARNING_POP
    Globals::instance().tables().networkManagers.localData() = makeManager();
}
