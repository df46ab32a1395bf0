#include "baseapi.h"

#include "enqueueapirequest.h"
#include "sharednetworkmanager.h"

#include "core/globals.h"
#include "core/options.h"

#include <QDateTime>
#include <QDebug>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimerEvent>
#include <QVersionNumber>
#include <QtConcurrent>

namespace {

// Each registration is kept by Qt once made; repeating one only looks it up.
void registerMetaTypes()
{
    qRegisterMetaType<BaseAPI *>();
    qRegisterMetaType<QList<QSslError>>();
}

const char *enumName(QNetworkReply::NetworkError code)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return name ? name : "UnknownError";
}

} // namespace

BaseAPI::BaseAPI(QObject *parent)
    : QObject(parent)
{
    registerMetaTypes();
    // The hub relays every refusal to whoever signs out (the main window,
    // which queues its sign-out: it deletes request objects).
    connect(this, &BaseAPI::authenticationError, &Globals::instance(),
            &Globals::authenticationError);
}

BaseAPI::~BaseAPI() = default;

bool BaseAPI::isNetworkError() const
{
    switch (m_networkError) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // includes our own timeout
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        break;
    }
    return m_statusCode == 500 || m_statusCode == 502 || m_statusCode == 503 || m_statusCode == 504;
}

void BaseAPI::abort()
{
    if (!m_busy || !m_reply)
        return;
    // Cleared first: the abort runs the error and finish handling at once,
    // which may already start the next queued call.
    m_busy = false;
    m_timeoutTimer.stop();
    m_reply->abort();
}

std::shared_ptr<QNetworkAccessManager> BaseAPI::networkManager()
{
    m_manager = sharedNetworkManager();
    return m_manager;
}

QString BaseAPI::versionHeaderValue(const QVersionNumber &version)
{
    const double value = 1000000.0 * version.majorVersion() + 1000.0 * version.minorVersion()
        + version.microVersion();
    return QString::number(value, 'g', 6);
}

void BaseAPI::appendPendingCall(std::function<void()> call)
{
    m_pendingCalls.append(std::move(call));
}

bool BaseAPI::enqueue()
{
    return enqueueApiRequest(this);
}

QString BaseAPI::className() const
{
    return QString::fromLatin1(metaObject()->className());
}

QString BaseAPI::urlForLog(const QUrl &url) const
{
    return url.toDisplayString();
}

bool BaseAPI::mayLogBody(const QByteArray &body)
{
    // Any spelling of the word, as a key or inside one ("new_password").
    return !body.toLower().contains("password");
}

QString BaseAPI::bodyText(const QByteArray &body)
{
    return QString::fromUtf8(body.constData()); // up to the first zero byte
}

void BaseAPI::sendRequest()
{
    ++m_sendSerial;
    m_busy = true;
    m_timeoutTimer.start(m_timeoutMs, Qt::PreciseTimer, this);
    m_statusCode = -1;
    m_errorName.clear();
    m_errorMessage.clear();
    m_errorBody.clear();
    m_errorCode = 0;

    QNetworkReply *reply = sendNetworkRequest();
    m_reply = reply;
    if (!reply) {
        m_busy = false;
        m_timeoutTimer.stop();
        qWarning().noquote() << className() << "sendRequest(): no request was made";
        return;
    }
    connectReply(reply);
    emit started();
}

void BaseAPI::failUnsent(const QString &message)
{
    m_busy = false;
    m_timeoutTimer.stop();
    m_reply = nullptr;
    m_statusCode = -2;
    m_networkError = QNetworkReply::UnknownContentError;
    m_errorName.clear();
    m_errorMessage = message;
    m_errorCode = 0;
    qInfo().noquote() << className() << "not sent:" << message;
    QPointer<BaseAPI> self(this);
    emit error(this);
    if (self)
        runNextPendingCall();
}

void BaseAPI::rejectReply(const QString &message)
{
    m_rejected = true;
    m_networkError = QNetworkReply::UnknownContentError;
    m_errorName.clear();
    m_errorMessage = message;
    m_errorCode = 0;
}

void BaseAPI::connectReply(QNetworkReply *reply)
{
    // Every handler checks that the reply is still the current one: a handler
    // of error() may already have sent the next request of this object.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 got, qint64 total) {
        if (reply != m_reply)
            return;
        restartTimeoutTimer();
        emit downloadProgress(got, total);
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply](qint64 sent, qint64 total) {
        if (reply != m_reply)
            return;
        restartTimeoutTimer();
        emit uploadProgress(sent, total);
    });
    connect(reply, &QNetworkReply::errorOccurred, this,
            [this, reply](QNetworkReply::NetworkError code) { onReplyError(reply, code); });
    connect(reply, &QNetworkReply::sslErrors, this, [this, reply](const QList<QSslError> &errors) {
        if (reply == m_reply)
            onSslErrors(errors);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
    // Freed also when this object is gone before its reply has finished.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void BaseAPI::setHeaders(QNetworkRequest &request)
{
    Options *options = Globals::instance().options();
    request.setRawHeader("Client-Device", "timetracker");
    const QString companyId = options->companyId();
    if (!companyId.isEmpty())
        request.setRawHeader("Client-Company", companyId.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + options->accessToken().toLatin1());

    for (const QByteArray &name : request.rawHeaderList()) {
        if (name.toLower().contains("authorization"))
            continue;
        qInfo().noquote() << className() << "header" << QString::fromLatin1(name)
                          << QString::fromUtf8(request.rawHeader(name));
    }

    request.setRawHeader("Timetracker-App-Ver",
                         versionHeaderValue(Globals::appVersionNumber()).toLatin1());
    request.setRawHeader("Timetracker-App-Sem-Ver", Globals::appVersion().toUtf8());
    request.setRawHeader("Timetracker-Os", "linux");
}

void BaseAPI::restartTimeoutTimer()
{
    m_timeoutTimer.start(m_timeoutMs, Qt::PreciseTimer, this);
}

void BaseAPI::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timeoutTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_timeoutTimer.stop();
    if (!m_busy)
        return;
    qInfo().noquote() << className() << "sendRequest(): request timeout"
                      << (m_reply ? urlForLog(m_reply->url()) : QString());
    m_busy = false;
    if (m_reply)
        m_reply->abort();
}

void BaseAPI::onSslErrors(const QList<QSslError> &errors)
{
    m_busy = false;
    qInfo() << "BaseAPI::onSslErrors" << errors;
    emit sslError(this);
}

void BaseAPI::onReplyError(QNetworkReply *reply, QNetworkReply::NetworkError code)
{
    if (reply != m_reply)
        return;
    m_busy = false;
    m_timeoutTimer.stop();
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    m_errorBody = body;
    qInfo().noquote() << className() << "Error code" << enumName(code) << bodyText(body);

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    int status = -2;
    if (statusAttribute.isValid())
        status = statusAttribute.toInt();
    else
        m_errorMessage = reply->errorString();
    qInfo().noquote() << className() << "status code" << status << reply->errorString();
    m_statusCode = status;
    m_networkError = code;

    // A 401 keeps the service's reason too (the sign-in page shows it).
    parseError(body);
    if (status == 401) {
        qInfo("BaseAPI: authetication error");
        emit authenticationError();
        return;
    }
    QPointer<BaseAPI> self(this);
    emit error(this);
    if (self)
        renewManagerIfOffline();
}

void BaseAPI::renewManagerIfOffline()
{
    if (!m_manager)
        return;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const bool offline = m_manager->networkAccessible() == QNetworkAccessManager::NotAccessible;
    QT_WARNING_POP
    if (!offline)
        return;
    renewSharedNetworkManager();
    qInfo().noquote() << className() + QStringLiteral(": renewing network manager");
}

void BaseAPI::onReplyFinished(QNetworkReply *reply)
{
    if (reply != m_reply)
        return;
    m_busy = false;
    m_timeoutTimer.stop();
    m_reply = nullptr;
    if (m_statusCode != -1) {
        endCall();
        return;
    }
    readHeaders(reply);
    m_rejected = false;
    m_parsingApart = false;
    m_replyStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    parse(reply->isOpen() ? reply->readAll() : QByteArray());
    if (m_parsingApart) {
        m_busy = true; // until the parsed step has run
        return;
    }
    endParsedReply();
}

void BaseAPI::parseApart(std::function<ParsedStep()> work)
{
    m_parsingApart = true;
    const quint64 serial = m_sendSerial;
    auto *watcher = new QFutureWatcher<ParsedStep>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        if (serial != m_sendSerial) {
            qInfo().noquote() << className() << "reply dropped: a newer request was sent";
            return;
        }
        m_busy = false;
        const ParsedStep step = watcher->result();
        if (step)
            step();
        endParsedReply();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

void BaseAPI::endParsedReply()
{
    QPointer<BaseAPI> self(this);
    if (m_rejected) {
        m_statusCode = m_replyStatus;
        qInfo().noquote() << className() << "reply rejected:" << m_errorMessage;
        emit error(this);
    } else {
        qInfo().noquote() << className() << "Finished";
        emit finished();
    }
    if (self)
        endCall();
}

void BaseAPI::endCall()
{
    // A finished handler that sent again made a new current request.
    if (!m_reply)
        m_manager.reset();
    runNextPendingCall();
}

void BaseAPI::runNextPendingCall()
{
    if (m_busy || m_pendingCalls.isEmpty())
        return;
    const std::function<void()> call = m_pendingCalls.takeFirst();
    call();
}

void BaseAPI::readHeaders(QNetworkReply *reply)
{
    Options *options = Globals::instance().options();
    const QByteArray dateHeader = reply->rawHeader("Company-Current-Date");
    const QDateTime serverDate
        = QDateTime::fromString(QString::fromLatin1(dateHeader), Qt::ISODate);
    qint64 difference = 0;
    if (serverDate.isValid())
        difference = QDateTime::currentDateTimeUtc().secsTo(serverDate);
    options->setServerTimeDifference(int(difference));
    qInfo().noquote() << "Company-Current-Date:" << QString::fromLatin1(dateHeader)
                      << serverDate.toString(Qt::ISODate)
                      << ", serverTimeDifference =" << int(difference);

    const quint64 updated = reply->rawHeader("Company-Updated").toULongLong();
    if (updated != 0)
        options->setCompanyUpdated(updated);
}

void BaseAPI::parseError(const QByteArray &body)
{
    QJsonParseError parseResult;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseResult);
    if (parseResult.error != QJsonParseError::NoError && m_errorMessage.isEmpty()) {
        m_errorName = tr("Can't parse error data JSON");
        m_errorMessage = bodyText(body);
    }
    const QJsonObject object = document.object();
    switch (m_statusCode) {
    case 400:
    case 401:
    case 403:
    case 404:
    case 405:
    case 410:
    case 500:
        m_errorName = object.value(QStringLiteral("name")).toString();
        m_errorMessage = object.value(QStringLiteral("message")).toString();
        m_errorCode = object.value(QStringLiteral("code")).toInt();
        break;
    case 417: {
        const QJsonObject firstErrors = object.value(QStringLiteral("first_errors")).toObject();
        if (!firstErrors.isEmpty()) {
            m_errorName = firstErrors.begin().key();
            m_errorMessage = firstErrors.begin().value().toString();
        }
        break;
    }
    default:
        break;
    }
}
