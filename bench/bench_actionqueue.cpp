// The timer action queue draining a long offline backlog.
//
// queueDrain: 10,000 actions (a start, 9,998 activity minutes, a stop) are
// stored while the queue cannot send, then delivered one at a time to the
// fake service. Reports the actions stored and sent per second and the
// resident memory before, during (highest, and at five points of the drain)
// and after it.
//
// bareRequests: the reference: as many activity POSTs, one after the other,
// from a plain QNetworkAccessManager on the same TLS connection, without
// the queue, its table or its request objects: as Qt sends them
// (qt_default), and with the connection's Nagle's algorithm off as the
// program's shared manager has it (low_delay). Both report the process's
// CPU time per action.
//
// curlOneConnection: the same POSTs from one curl process, one after the
// other on one connection (a config of "next" sections).
//
// The fake service is the one the tests use (TAVO_TEST_SERVICE_URL), or one
// started here. Every file goes to a temporary home.

#include "api/lowdelaysockets.h"
#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "fakeservice.h"
#include "tracking/actionqueue.h"
#include "tracking/activityminute.h"
#include "tracking/timer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kActions = 10000;
const QString kToken = QStringLiteral("seed-token-7f3a9c2e");
const QDateTime kBase(QDate(2024, 5, 7), QTime(8, 0, 0), Qt::UTC);

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakResidentMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Resident memory while the backlog drains, sampled every 20 ms: the
// highest, and what it is once a tenth, a quarter, half, three quarters and
// all of the rows have left the table (read from the id at its head).
class MemorySampler
{
public:
    static constexpr double kMarks[] = {0.10, 0.25, 0.50, 0.75, 1.00};

    MemorySampler(qint64 firstId, qint64 rows)
        : m_firstId(firstId)
        , m_rows(rows)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start(20);
    }
    void sample()
    {
        const double resident = residentMb();
        m_highest = std::max(m_highest, resident);
        QSqlQuery head(CacheStorage::instance().database());
        double done = 1;
        if (head.exec(QStringLiteral("SELECT MIN(id) FROM actions")) && head.next()
            && !head.value(0).isNull())
            done = double(head.value(0).toLongLong() - m_firstId) / double(m_rows);
        for (size_t i = 0; i < std::size(kMarks); ++i) {
            if (m_at[i] == 0 && done >= kMarks[i])
                m_at[i] = resident;
        }
    }
    double highest() const { return m_highest; }
    double at(size_t mark) const { return m_at[mark]; }

private:
    QTimer m_timer;
    qint64 m_firstId;
    qint64 m_rows;
    double m_highest = residentMb();
    double m_at[std::size(kMarks)] = {};
};

void storeBacklog(ActionQueue &queue)
{
    Timer timer;
    timer.setIdProject(201);
    timer.setIdIssue(301);
    timer.setDtaStart(kBase);
    queue.createTimer(timer);
    for (int i = 1; i < kActions - 1; ++i)
        queue.enqueueActivity({kBase.addSecs(60 * i), 50, 40, i, 3, 900, 20, 30, 2});
    timer.setDtaEnd(kBase.addSecs(60 * kActions));
    queue.stopTimer(timer);
}

void queueDrain(benchmark::State &state)
{
    for (auto _ : state) {
        FakeService service;
        if (!service.open()) {
            state.SkipWithError(qPrintable(service.errorString()));
            return;
        }
        // Stored before the event loop runs: nothing goes out meanwhile, as
        // while offline.
        Service::setApiBaseUrl(service.baseUrl());
        ActionQueue queue;
        QElapsedTimer clock;
        clock.start();
        storeBacklog(queue);
        const double storeSeconds = clock.elapsed() / 1000.0;

        QSqlQuery first(CacheStorage::instance().database());
        if (!first.exec(QStringLiteral("SELECT MIN(id), COUNT(*) FROM actions")) || !first.next()
            || first.value(1).toInt() != kActions) {
            state.SkipWithError("the backlog was not stored");
            return;
        }

        QEventLoop loop;
        QObject::connect(&queue, &ActionQueue::queueEmpty, &loop, &QEventLoop::quit);
        const double before = residentMb();
        MemorySampler sampler(first.value(0).toLongLong(), kActions);
        const double cpuBefore = processCpuSeconds();
        clock.restart();
        queue.checkNextActionInQueue();
        loop.exec();
        const double drainSeconds = clock.elapsed() / 1000.0;
        state.counters["cpu_ms_per_action"] = (processCpuSeconds() - cpuBefore) * 1000 / kActions;
        sampler.sample();

        state.SetIterationTime(drainSeconds);
        state.counters["stored_per_s"] = kActions / storeSeconds;
        state.counters["sent_per_s"] = kActions / drainSeconds;
        state.counters["rss_before_mb"] = before;
        state.counters["rss_highest_mb"] = sampler.highest();
        // Flat while draining: the same at a tenth as at the end.
        for (size_t i = 0; i < std::size(MemorySampler::kMarks); ++i)
            state.counters[QStringLiteral("rss_at_%1pct_mb")
                               .arg(int(MemorySampler::kMarks[i] * 100), 3, 10, QLatin1Char('0'))
                               .toStdString()]
                = sampler.at(i);
        state.counters["rss_growth_mb"]
            = sampler.at(std::size(MemorySampler::kMarks) - 1) - sampler.at(0);
        state.counters["rss_after_mb"] = residentMb();
        state.counters["peak_rss_mb"] = peakResidentMb();
    }
}

bool waitFor(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

QNetworkRequest serviceRequest(const QString &url)
{
    QNetworkRequest request {QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + kToken.toLatin1());
    return request;
}

const QByteArray kMinute = R"({"dta": "2024-05-07 08:01:00", "keyboard": 50, "mouse": 40,
            "keyboard_keystrokes": 1, "mouse_clicks": 3, "mouse_cursor_distance": 900,
            "mouse_wheel_distance": 20, "mouse_cursor_distance_norm": 30,
            "mouse_wheel_distance_norm": 2})";
const QByteArray kStart = R"({"dta_start": "2024-05-07 08:00:00", "id_project": 201})";

void bareRequests(benchmark::State &state, bool lowDelay)
{
    for (auto _ : state) {
        FakeService service;
        if (!service.open()) {
            state.SkipWithError(qPrintable(service.errorString()));
            return;
        }
        QNetworkAccessManager manager;
        if (lowDelay)
            keepConnectionsLowDelay(&manager);
        if (!waitFor(manager.post(serviceRequest(service.baseUrl() + "/timers"), kStart))) {
            state.SkipWithError("the fake service refused the start");
            return;
        }
        const QNetworkRequest minute
            = serviceRequest(service.baseUrl() + "/timers-activity-input/create?id_timer=812");
        QElapsedTimer clock;
        const double cpuBefore = processCpuSeconds();
        clock.start();
        for (int i = 0; i < kActions; ++i) {
            if (!waitFor(manager.post(minute, kMinute))) {
                state.SkipWithError("a request failed");
                return;
            }
        }
        const double seconds = clock.elapsed() / 1000.0;
        state.counters["cpu_ms_per_action"] = (processCpuSeconds() - cpuBefore) * 1000 / kActions;
        state.SetIterationTime(seconds);
        state.counters["sent_per_s"] = kActions / seconds;
    }
}

void curlOneConnection(benchmark::State &state)
{
    for (auto _ : state) {
        FakeService service;
        QTemporaryDir dir;
        if (!service.open() || !dir.isValid()) {
            state.SkipWithError(qPrintable(service.errorString()));
            return;
        }
        QNetworkAccessManager manager;
        if (!waitFor(manager.post(serviceRequest(service.baseUrl() + "/timers"), kStart))) {
            state.SkipWithError("the fake service refused the start");
            return;
        }
        QFile body(dir.filePath("minute.json"));
        QFile config(dir.filePath("requests.conf"));
        if (!body.open(QIODevice::WriteOnly) || body.write(kMinute) != kMinute.size()
            || !config.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the curl config");
            return;
        }
        body.close();
        const QByteArray section = "url = \"" + service.baseUrl().toUtf8()
            + "/timers-activity-input/create?id_timer=812\"\n"
              "cacert = \""
            + service.caFile().toUtf8()
            + "\"\n"
              "header = \"Content-Type: application/json\"\n"
              "header = \"Authorization: Bearer "
            + kToken.toLatin1() + "\"\ndata-binary = \"@" + body.fileName().toUtf8()
            + "\"\noutput = \"/dev/null\"\nfail\n";
        for (int i = 0; i < kActions; ++i)
            config.write(i ? "next\n" + section : section);
        config.close();
        QProcess curl;
        QElapsedTimer clock;
        clock.start();
        curl.start(QStringLiteral("/usr/bin/curl"),
                   {QStringLiteral("--silent"), QStringLiteral("--show-error"),
                    QStringLiteral("--config"), config.fileName()});
        if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
            state.SkipWithError(curl.readAllStandardError().constData());
            return;
        }
        const double seconds = clock.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["sent_per_s"] = kActions / seconds;
    }
}

BENCHMARK(queueDrain)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(bareRequests, qt_default, false)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(bareRequests, low_delay, true)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(curlOneConnection)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // Nothing of the user's own: a home, data and settings of this run.
    QTemporaryDir home;
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    // One line per request otherwise.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });

    FakeServiceProcess ownService;
    if (!ownService.start()) {
        fprintf(stderr, "cannot start the fake service\n");
        return 1;
    }
    Globals::instance().options()->accessToken() = kToken;
    CacheStorage::instance().initDb(QStringLiteral("bench@example.test"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CacheStorage::instance().close();
    return 0;
}
