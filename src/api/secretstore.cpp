#include "secretstore.h"

#include "api/accesstokenwriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt5keychain/keychain.h>

namespace {

QString serviceName()
{
    return QCoreApplication::applicationName();
}

// Runs job (which deletes itself when it has finished) and waits for it.
// Returns false when the store did not answer in time.
bool runJob(QKeychain::Job *job, QKeychain::Error *error, QByteArray *data = nullptr)
{
    if (!QCoreApplication::instance()) { // no event loop to hear the answer
        delete job;
        return false;
    }
    bool done = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *finished) {
        done = true;
        *error = finished->error();
        if (data && finished->error() == QKeychain::NoError)
            *data = static_cast<QKeychain::ReadPasswordJob *>(finished)->binaryData();
        loop.quit();
    });
    QTimer::singleShot(SecretStore::TimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done)
        QObject::disconnect(job, &QKeychain::Job::finished, &loop, nullptr);
    return done;
}

SecretStore::Status statusOf(bool answered, QKeychain::Error error)
{
    if (!answered)
        return SecretStore::Status::Unavailable;
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    default:
        return SecretStore::Status::Unavailable;
    }
}

template<typename JobType> JobType *makeJob(const QString &key)
{
    auto *job = new JobType(serviceName());
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never the plain-text settings file
    job->setKey(key);
    return job;
}

} // namespace

SecretStore::Result SecretStore::read(const QString &key)
{
    Result result;
    AccessTokenWriter::shared().runAndWait([&] {
        QKeychain::Error error = QKeychain::OtherError;
        const bool answered
            = runJob(makeJob<QKeychain::ReadPasswordJob>(key), &error, &result.data);
        result.status = statusOf(answered, error);
    });
    return result;
}

SecretStore::Status SecretStore::write(const QString &key, const QByteArray &data)
{
    Status status = Status::Unavailable;
    AccessTokenWriter::shared().runAndWait([&] {
        auto *job = makeJob<QKeychain::WritePasswordJob>(key);
        job->setBinaryData(data);
        QKeychain::Error error = QKeychain::OtherError;
        const bool answered = runJob(job, &error);
        status = statusOf(answered, error);
    });
    return status;
}

SecretStore::Status SecretStore::remove(const QString &key)
{
    Status status = Status::Unavailable;
    AccessTokenWriter::shared().runAndWait([&] {
        QKeychain::Error error = QKeychain::OtherError;
        const bool answered = runJob(makeJob<QKeychain::DeletePasswordJob>(key), &error);
        status = statusOf(answered, error);
    });
    return status;
}
