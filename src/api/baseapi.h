#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSslError>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QUrl;
class QVersionNumber;

// The base of every REST call of the program. One object stands for one kind
// of call and has at most one request in flight; calls made while it is busy
// wait in its own queue (see enqueueApiRequest). It sets the common headers,
// ends a request after 8000 ms without progress (see setTimeoutMs), reads the company headers of
// successful replies, decodes the service's error bodies and reports the
// outcome through its signals. GUI thread only.
//
// Request classes derive from one of the verb layers (GetAPI, PostAPI,
// PutAPI, DeleteWithBodyAPI, PostMultiPartAPI), never from BaseAPI itself.
class BaseAPI : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 8000;

    explicit BaseAPI(QObject *parent = nullptr);
    ~BaseAPI() override;

    bool isBusy() const { return m_busy; }
    // HTTP status of the last failure; -1 after a success, -2 for a failure
    // without HTTP status.
    int statusCode() const { return m_statusCode; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    int errorCode() const { return m_errorCode; }
    QString errorName() const { return m_errorName; }
    QString errorMessage() const { return m_errorMessage; }
    // The body of the last failed reply, as it came.
    QByteArray errorBody() const { return m_errorBody; }
    // Whether the last failure was one of the network or of an unavailable
    // service (worth retrying later) rather than a refusal by the service.
    bool isNetworkError() const;
    // Ends the request in flight, if any.
    void abort();
    // How long a request may go without progress (tests shorten it).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    // The thread's shared manager (see sharedNetworkManager); this object
    // keeps a reference to it until its reply has finished.
    std::shared_ptr<QNetworkAccessManager> networkManager();

    // The value of "Timetracker-App-Ver": 1000000 x major + 1000 x minor +
    // micro, written with six significant digits.
    static QString versionHeaderValue(const QVersionNumber &version);

    // Starts one request; callers go through enqueueApiRequest.
    virtual void sendRequest();

    // Used by enqueueApiRequest for calls made while the object is busy.
    void appendPendingCall(std::function<void()> call);
    bool hasPendingCalls() const { return !m_pendingCalls.isEmpty(); }
    // Drops every queued call; the request in flight goes on.
    void clearPendingCalls() { m_pendingCalls.clear(); }

public slots:
    // enqueueApiRequest on this object, for calls without arguments.
    bool enqueue();
    void onSslErrors(const QList<QSslError> &errors);
    void restartTimeoutTimer();

signals:
    void started();
    void finished();
    void error(BaseAPI *api);
    void sslError(BaseAPI *api);
    void authenticationError();
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

protected:
    // The call's URL (base address, path, query) and content type.
    virtual QNetworkRequest request() = 0;
    // Reads the company headers of a successful reply.
    virtual void readHeaders(QNetworkReply *reply);
    // Reads a successful reply's body into the result fields.
    virtual void parse(const QByteArray &body) = 0;
    virtual void parseError(const QByteArray &body);
    virtual void setHeaders(QNetworkRequest &request);
    // Builds the request, logs it and hands it to the manager (verb layers).
    virtual QNetworkReply *sendNetworkRequest() = 0;
    // Ends a call that cannot be sent (its body could not be made): reports
    // it through error() as a failure without HTTP status, with message as
    // the error message, and goes on with the next queued call.
    void failUnsent(const QString &message);
    // Called from parse() for a successful reply that lacks what the call
    // must get: the call then ends with error() instead of finished(), with
    // the reply's HTTP status and message as the error message.
    void rejectReply(const QString &message);
    // Called from parse() for a reply too large to read on this thread: work
    // runs on a worker thread and must not touch this object; the step it
    // returns runs here and stores what work read, and the call then ends
    // as after parse(). Until then the object is busy (later calls queue).
    // The step is dropped when the object has sent a newer request since.
    using ParsedStep = std::function<void()>;
    void parseApart(std::function<ParsedStep()> work);

    void timerEvent(QTimerEvent *event) override;

    QString className() const;
    // The address as the log lines show it; a call whose query carries a
    // secret hides its value here.
    virtual QString urlForLog(const QUrl &url) const;
    // Whether a request body may appear in the log: not when it carries a
    // password.
    static bool mayLogBody(const QByteArray &body);
    // The body as text, up to its first zero byte.
    static QString bodyText(const QByteArray &body);

private:
    void connectReply(QNetworkReply *reply);
    void onReplyError(QNetworkReply *reply, QNetworkReply::NetworkError code);
    void onReplyFinished(QNetworkReply *reply);
    void endParsedReply();
    void endCall();
    void renewManagerIfOffline();
    void runNextPendingCall();

    int m_statusCode = -1;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    int m_errorCode = 0;
    QString m_errorName;
    QString m_errorMessage;
    QByteArray m_errorBody;
    bool m_busy = false;
    bool m_rejected = false;
    bool m_parsingApart = false;
    int m_replyStatus = 0;
    quint64 m_sendSerial = 0;
    QNetworkReply *m_reply = nullptr;
    QBasicTimer m_timeoutTimer;
    int m_timeoutMs = TimeoutMs;
    std::shared_ptr<QNetworkAccessManager> m_manager;
    QList<std::function<void()>> m_pendingCalls;
};

Q_DECLARE_METATYPE(BaseAPI *)
