#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

// The test side of the fake Tavo service (tests/service): a session of our
// own, scripted replies and the requests the service recorded.
//
// The service is found through TAVO_TEST_SERVICE_URL and TAVO_TEST_CA_FILE
// (set by scripts/test), or through the env file the CTest fixture writes.
// Its certificate is trusted only by adding the test CA to Qt's default TLS
// configuration.
class FakeService
{
public:
    // Finds the service, trusts its CA and opens a new session. On failure
    // errorString() says why.
    bool open();
    // Finds the service and trusts its CA like open(), for a session that
    // another process opened. With a client name the base is
    // ".../s/<id>~<client>": the same session, and the timer log names that
    // client as the sender of its actions.
    bool join(const QString &sessionId, const QString &client = QString());
    QString errorString() const { return m_error; }

    // The REST base of this session ("https://127.0.0.1:port/s/<id>").
    QString baseUrl() const { return m_base; }
    QString sessionId() const { return m_id; }
    // A listener whose certificate the client does not trust.
    QString untrustedUrl() const { return m_untrusted; }
    QString socketUrl() const { return m_socket; }
    // The PEM file of the CA that signed the service's certificate, for a
    // program started by the test to trust.
    QString caFile() const { return m_caFile; }

    // Queues scripted replies; see tests/service/lib/sessions.js for the keys.
    bool script(const QJsonObject &entry);
    bool script(const QJsonArray &entries);
    // What the service recorded for this session, oldest first: objects with
    // method, path, query, headers ([name, value] pairs in the order sent),
    // body, bodyBase64, at (ms since the epoch), connection (the number of
    // the TLS connection that carried it; each one took a handshake), status
    // and answeredAt once the reply was written whole, cutAt when the
    // connection closed before that.
    QJsonArray requests();
    // Every request recorded so far, but for the socket's, is answered (or
    // its connection cut).
    bool allAnswered();
    bool clearRequests();
    // Forgets the scripted replies still queued (an outage of times 0 ends).
    bool clearScripts();
    // Answers the requests that script entries with {"hold": name} keep
    // waiting; how many there were, -1 when the service did not answer.
    int release(const QString &name);
    // Deletes a timer as a person does on the service.
    bool deleteTimer(int timerId);
    // Waits until no connection of the session's named clients is open any
    // more (every request of a killed client is then recorded); false when
    // one still is after timeoutMs.
    bool settleClients(int timeoutMs);
    // The session's data (seed and what clients stored).
    QJsonObject data();
    // Replaces members of the session's data: each member of patch takes
    // the place of the member of that name.
    bool patchData(const QJsonObject &patch);
    bool emitSocketEvent(const QString &event, const QJsonValue &data);
    // An event array that holds the name alone.
    bool emitSocketEvent(const QString &event);

    // The session's own socket server (see tests/service/lib/sockets.js),
    // started on first use with these intervals; its base address, empty on
    // failure.
    QString openSocketServer(int pingIntervalMs, int pingTimeoutMs);
    // What it recorded: "connections" ([{url, at}]) and "frames"
    // ([{connection, text, at}], every text frame exactly as received).
    QJsonObject socketRecord();
    // mode "close" or "silent" (open connections left hanging).
    bool stopSocketServer(const QString &mode = QStringLiteral("close"));
    bool startSocketServer();
    // Sends text as one raw frame to every open connection; how many.
    int sendSocketFrame(const QString &text);

    // The value of a recorded request's header, or a null array.
    static QByteArray header(const QJsonObject &request, const QByteArray &name);
    // The names of a recorded request's headers in the order sent.
    static QList<QByteArray> headerNames(const QJsonObject &request);

private:
    bool find();
    QJsonValue call(const QByteArray &verb, const QString &path,
                    const QJsonValue &body = QJsonValue());

    QString m_root;
    QString m_base;
    QString m_id;
    QString m_untrusted;
    QString m_socket;
    QString m_caFile;
    QString m_error;
};

// The fake service for a program that runs outside the test script (a
// benchmark): nothing when TAVO_TEST_SERVICE_URL names one that runs, else
// one started from the source tree, whose TAVO_TEST_* settings then go into
// this process's environment; stopped when this object goes.
class FakeServiceProcess
{
public:
    FakeServiceProcess() = default;
    ~FakeServiceProcess();
    FakeServiceProcess(const FakeServiceProcess &) = delete;
    FakeServiceProcess &operator=(const FakeServiceProcess &) = delete;
    bool start();

private:
    QTemporaryDir m_dir;
    qint64 m_pid = 0;
};
