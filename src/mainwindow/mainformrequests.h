#pragma once

// Requests the main form sends once per change: one object per call, deleted
// after its reply or its failure; whether the form is online.

#include "api/baseapi.h"
#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "core/globals.h"
#include "entities/ticket.h"

#include <QObject>

#include <functional>
#include <memory>

namespace mainform {

// Makes the request as a child of parent and sends it. Its reply goes to
// onReply (context: the object whose life bounds the handlers); a failed
// call goes to onFailure, when given. Either way the object is deleted later.
template<typename Api, typename... Args>
Api *sendOnce(QObject *parent, QObject *context, std::function<void(Api *)> onReply,
              std::function<void(BaseAPI *)> onFailure, Args... args)
{
    auto *api = new Api(parent);
    QObject::connect(api, &BaseAPI::finished, context, [api, onReply] {
        if (onReply)
            onReply(api);
        api->deleteLater();
    });
    QObject::connect(api, &BaseAPI::error, context, [onFailure](BaseAPI *failed) {
        if (onFailure)
            onFailure(failed);
    });
    QObject::connect(api, &BaseAPI::error, api, &QObject::deleteLater);
    enqueueApiRequest(api, args...);
    return api;
}

// The realtime socket is there and connected: the form is online.
inline bool socketConnected()
{
    const SocketIO *socket = Globals::instance().socketIO();
    return socket && socket->isConnected();
}

// A copy of a reply's task that outlives the request.
inline std::unique_ptr<Ticket> copyOf(const Ticket *ticket)
{
    auto copy = std::make_unique<Ticket>();
    copy->fromVariant(ticket->toVariant());
    return copy;
}

} // namespace mainform
