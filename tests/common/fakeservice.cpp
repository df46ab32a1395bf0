#include "fakeservice.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <csignal>

namespace {

// TAVO_TEST_* from the environment, else from the fixture's env file.
QString setting(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty())
        return value;
    QFile file(QStringLiteral(TAVO_BINARY_DIR "/test-service/env"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = QByteArray("export ") + name + '=';
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return {};
}

bool trustCa(const QString &caFile)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caFile);
    if (certificates.isEmpty())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

} // namespace

bool FakeService::open()
{
    if (!find())
        return false;
    const QJsonObject session = call("POST", QStringLiteral("/_control/sessions")).toObject();
    m_id = session.value(QStringLiteral("id")).toString();
    m_base = session.value(QStringLiteral("base")).toString();
    if (m_base.isEmpty() && m_error.isEmpty())
        m_error = QStringLiteral("the fake service gave no session");
    return !m_base.isEmpty();
}

bool FakeService::join(const QString &sessionId, const QString &client)
{
    if (!find())
        return false;
    m_id = sessionId;
    m_base = m_root + QStringLiteral("/s/") + sessionId;
    if (!client.isEmpty())
        m_base += QLatin1Char('~') + client;
    return true;
}

bool FakeService::find()
{
    m_root = setting("TAVO_TEST_SERVICE_URL");
    const QString ca = setting("TAVO_TEST_CA_FILE");
    if (m_root.isEmpty() || ca.isEmpty()) {
        m_error = QStringLiteral("the fake service is not running (TAVO_TEST_SERVICE_URL)");
        return false;
    }
    if (!trustCa(ca)) {
        m_error = QStringLiteral("cannot read the test CA ") + ca;
        return false;
    }
    m_caFile = ca;
    m_untrusted = setting("TAVO_TEST_UNTRUSTED_URL");
    m_socket = setting("TAVO_TEST_SOCKET_URL");
    return true;
}

QJsonValue FakeService::call(const QByteArray &verb, const QString &path, const QJsonValue &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_root + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QByteArray data;
    if (body.isObject())
        data = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        data = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QJsonValue result;
    if (!reply->isFinished()) {
        m_error = QStringLiteral("the fake service did not answer ") + path;
        reply->abort();
    } else if (reply->error() != QNetworkReply::NoError) {
        m_error = path + QStringLiteral(": ") + reply->errorString();
    } else {
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        result = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    delete reply;
    return result;
}

bool FakeService::script(const QJsonObject &entry)
{
    return script(QJsonArray {entry});
}

bool FakeService::script(const QJsonArray &entries)
{
    const QString path = QStringLiteral("/_control/sessions/%1/script").arg(m_id);
    return call("POST", path, entries).isObject();
}

QJsonArray FakeService::requests()
{
    return call("GET", QStringLiteral("/_control/sessions/%1/requests").arg(m_id)).toArray();
}

bool FakeService::allAnswered()
{
    const QJsonArray recorded = requests();
    for (const QJsonValue &value : recorded) {
        const QJsonObject request = value.toObject();
        if (!request.value(QStringLiteral("path"))
                 .toString()
                 .startsWith(QLatin1String("/socket.io"))
            && !request.contains(QStringLiteral("answeredAt"))
            && !request.contains(QStringLiteral("cutAt")))
            return false;
    }
    return true;
}

bool FakeService::clearRequests()
{
    return call("DELETE", QStringLiteral("/_control/sessions/%1/requests").arg(m_id)).isObject();
}

bool FakeService::clearScripts()
{
    return call("DELETE", QStringLiteral("/_control/sessions/%1/script").arg(m_id)).isObject();
}

int FakeService::release(const QString &name)
{
    const QJsonValue reply = call("POST", QStringLiteral("/_control/sessions/%1/release").arg(m_id),
                                  QJsonObject {{QStringLiteral("hold"), name}});
    return reply.isObject() ? reply.toObject().value(QStringLiteral("released")).toInt(-1) : -1;
}

bool FakeService::deleteTimer(int timerId)
{
    return call("DELETE", QStringLiteral("/_control/sessions/%1/timers/%2").arg(m_id).arg(timerId))
        .isObject();
}

bool FakeService::settleClients(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    const QString path = QStringLiteral("/_control/sessions/%1/settle").arg(m_id);
    do {
        // Each call waits up to 5 s on the service's side.
        const QJsonObject reply = call("GET", path).toObject();
        if (reply.value(QStringLiteral("open")).toInt(-1) == 0)
            return true;
    } while (clock.elapsed() < timeoutMs);
    if (m_error.isEmpty())
        m_error = QStringLiteral("connections of named clients stay open");
    return false;
}

QJsonObject FakeService::data()
{
    return call("GET", QStringLiteral("/_control/sessions/%1/data").arg(m_id)).toObject();
}

bool FakeService::patchData(const QJsonObject &patch)
{
    return call("PATCH", QStringLiteral("/_control/sessions/%1/data").arg(m_id), patch).isObject();
}

bool FakeService::emitSocketEvent(const QString &event, const QJsonValue &data)
{
    const QJsonObject body {{QStringLiteral("event"), event}, {QStringLiteral("data"), data}};
    return call("POST", QStringLiteral("/_control/sessions/%1/emit").arg(m_id), body).isObject();
}

bool FakeService::emitSocketEvent(const QString &event)
{
    const QJsonObject body {{QStringLiteral("event"), event}};
    return call("POST", QStringLiteral("/_control/sessions/%1/emit").arg(m_id), body).isObject();
}

QString FakeService::openSocketServer(int pingIntervalMs, int pingTimeoutMs)
{
    const QJsonObject body {{QStringLiteral("pingInterval"), pingIntervalMs},
                            {QStringLiteral("pingTimeout"), pingTimeoutMs}};
    return call("POST", QStringLiteral("/_control/sessions/%1/socket").arg(m_id), body)
        .toObject()
        .value(QStringLiteral("url"))
        .toString();
}

QJsonObject FakeService::socketRecord()
{
    return call("GET", QStringLiteral("/_control/sessions/%1/socket").arg(m_id)).toObject();
}

bool FakeService::stopSocketServer(const QString &mode)
{
    const QJsonObject body {{QStringLiteral("mode"), mode}};
    return call("POST", QStringLiteral("/_control/sessions/%1/socket/stop").arg(m_id), body)
        .isObject();
}

bool FakeService::startSocketServer()
{
    return call("POST", QStringLiteral("/_control/sessions/%1/socket/start").arg(m_id),
                QJsonObject())
        .isObject();
}

int FakeService::sendSocketFrame(const QString &text)
{
    const QJsonObject body {{QStringLiteral("text"), text}};
    return call("POST", QStringLiteral("/_control/sessions/%1/socket/send").arg(m_id), body)
        .toObject()
        .value(QStringLiteral("sent"))
        .toInt(-1);
}

QByteArray FakeService::header(const QJsonObject &request, const QByteArray &name)
{
    for (const QJsonValue &pair : request.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray nameValue = pair.toArray();
        if (nameValue.at(0).toString().toLatin1().compare(name, Qt::CaseInsensitive) == 0)
            return nameValue.at(1).toString().toUtf8();
    }
    return {};
}

QList<QByteArray> FakeService::headerNames(const QJsonObject &request)
{
    QList<QByteArray> names;
    for (const QJsonValue &pair : request.value(QStringLiteral("headers")).toArray())
        names.append(pair.toArray().at(0).toString().toLatin1());
    return names;
}

bool FakeServiceProcess::start()
{
    if (!qEnvironmentVariableIsEmpty("TAVO_TEST_SERVICE_URL"))
        return true;
    const QString script = QStringLiteral(TAVO_SOURCE_DIR "/tests/service/start");
    if (!m_dir.isValid() || QProcess::execute(script, {m_dir.path()}) != 0)
        return false;
    QFile env(m_dir.filePath(QStringLiteral("env")));
    if (!env.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : env.readAll().split('\n')) {
        const int equals = line.indexOf('=');
        if (line.startsWith("export ") && equals > 0)
            qputenv(line.mid(7, equals - 7).constData(), line.mid(equals + 1));
    }
    QFile pid(m_dir.filePath(QStringLiteral("pid")));
    if (pid.open(QIODevice::ReadOnly))
        m_pid = pid.readAll().trimmed().toLongLong();
    return true;
}

FakeServiceProcess::~FakeServiceProcess()
{
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGTERM);
}
