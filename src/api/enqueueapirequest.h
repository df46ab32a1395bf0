#pragma once

#include <QDebug>

// Starts a call of api with args, or queues it while api is busy. A queued
// call keeps copies of its arguments and is sent, with them, when the request
// before it has finished (whatever its outcome); calls go out one by one in
// the order they were made. Returns true when the call was sent at once.
//
// A request class that takes arguments stores them in setParams(args...),
// which is called right before sendRequest(). T is a BaseAPI (or has its
// isBusy, appendPendingCall and sendRequest).
template<typename T, typename... Args> bool enqueueApiRequest(T *api, Args... args)
{
    if (api->isBusy()) {
        qDebug().noquote() << api->metaObject()->className() << "is busy, queueing api call...";
        api->appendPendingCall([api, args...] {
            if constexpr (sizeof...(Args) > 0)
                api->setParams(args...);
            api->sendRequest();
        });
        return false;
    }
    if constexpr (sizeof...(Args) > 0)
        api->setParams(args...);
    api->sendRequest();
    return true;
}
