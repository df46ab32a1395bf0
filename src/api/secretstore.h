#pragma once

#include <QByteArray>
#include <QString>

// The desktop's secret store (Secret Service through QtKeychain), used
// synchronously: each call waits for the store's answer, at most a few
// seconds. The calls run on the access token writer's thread, whatever
// thread makes them (see AccessTokenWriter). Entries belong to the service
// named after the application.
class SecretStore
{
public:
    enum class Status {
        Ok,
        NotFound, // the store answered: no such entry
        Unavailable, // no store answered, or it refused
    };

    struct Result
    {
        Status status = Status::Unavailable;
        QByteArray data;
    };

    static Result read(const QString &key);
    static Status write(const QString &key, const QByteArray &data);
    static Status remove(const QString &key);

    // How long a call waits for the store.
    static constexpr int TimeoutMs = 5000;
};
