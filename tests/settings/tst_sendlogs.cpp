#include "../mainwindow/formfixture.h"
#include "logcapture.h"
#include "logzip.h"
#include "servicecall.h"

#include "api/enqueueapirequest.h"
#include "api/loginapi.h"
#include "api/logsendapi.h"
#include "api/socketio.h"
#include "core/globals.h"
#include "core/logging.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/user.h"
#include "settings/logarchive.h"
#include "settings/sendlogdialog.h"
#include "settings/settingsform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

#include <time.h>

using namespace FormFixture;
using namespace servicecall;

namespace {

const QString kTest = QStringLiteral("tst_sendlogs");

// The processor time the calling thread has used: what its own work costs,
// without the time a busy machine keeps it waiting.
qint64 threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
const QString kEmail = QStringLiteral("ada@example.test");
const QString kPassword = QStringLiteral("correct horse battery");
constexpr int kDeflated = 8;

using LogZip::Entry;
using LogZip::names;
const auto unzip = &LogZip::entries;

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(folder() + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Lines as the program logs them, numbered, up to size bytes.
QByteArray logLines(const QByteArray &tag, int size)
{
    QByteArray bytes;
    bytes.reserve(size + 200);
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "[2026-12-27 07:" + QByteArray::number(i % 60) + "] [info] " + tag
            + " TimeManager: tick " + QByteArray::number(i) + " activity 12 keys 3 clicks\n";
    bytes.truncate(size);
    return bytes;
}

// The log archives the service kept, oldest first.
QJsonArray logUploads(FakeService &service)
{
    return service.data()
        .value(QStringLiteral("stored"))
        .toObject()
        .value(QStringLiteral("logUploads"))
        .toArray();
}

QByteArray archiveOf(const QJsonValue &upload)
{
    return QByteArray::fromBase64(
        upload.toObject().value(QStringLiteral("dataBase64")).toString().toLatin1());
}

QList<QWidget *> viewersTitled(const QString &title)
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == title)
            found << widget;
    return found;
}

} // namespace

// Collecting, viewing and sending the log files of the data folder.
class TestSendLogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void archive_data();
    void archive();
    void sendWithBlankDescription();
    void cancelSendsNothing();
    void failures_data();
    void failures();
    void packingKeepsGuiResponsive();
    void viewers_data();
    void viewers();
    void archiveHoldsNoSecret();

private:
    SettingsForm *makePage();
    // Opens the dialog from the page, types text and presses a button.
    // With a name, the filled-in dialog is kept as that artefact.
    void useDialog(const QString &text, const char *button, const QString &picture = QString());
    QPushButton *sendButton() const { return child<QPushButton>(*m_page, "sendLogsButton"); }
    QLabel *status() const { return child<QLabel>(*m_page, "sendLogsStatus"); }

    // The archives the service kept since the test began, oldest first.
    QJsonArray newUploads()
    {
        QJsonArray all = logUploads(m_service);
        for (int i = 0; i < m_uploadsBefore && !all.isEmpty(); ++i)
            all.removeFirst();
        return all;
    }

    FakeService m_service;
    std::unique_ptr<SettingsForm> m_page;
    int m_uploadsBefore = 0;
};

void TestSendLogs::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    registerFonts();
    useFontPixelSize(15);
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    QVERIFY(QDir().mkpath(folder()));
    QSettings().setValue(QStringLiteral("AppSettings/scaleFactor"), 100);
    QSettings().setValue(QStringLiteral("AppSettings/videorecMaxFPS"), 15);
    QVERIFY(Globals::instance().settings());
    Globals::instance().options()->currentUser().fromJson({{"email", kEmail}});
    QCOMPARE(Globals::instance().options()->currentUser().email(), kEmail);
}

void TestSendLogs::init()
{
    QDir dir(folder());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY(QFileInfo(dir.filePath(name)).isDir() ? QDir(dir.filePath(name)).removeRecursively()
                                                      : dir.remove(name));
    QVERIFY(m_service.clearRequests());
    m_uploadsBefore = logUploads(m_service).size();
}

void TestSendLogs::cleanup()
{
    m_page.reset();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isWindow() && widget->isVisible())
            widget->close();
}

SettingsForm *TestSendLogs::makePage()
{
    m_page = std::make_unique<SettingsForm>();
    m_page->resize(800, 758);
    m_page->show();
    return m_page.get();
}

// A failed step of the dialog ends the test there.
#define USE_DIALOG(...)                                                                            \
    do {                                                                                           \
        useDialog(__VA_ARGS__);                                                                    \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

void TestSendLogs::useDialog(const QString &text, const char *button, const QString &picture)
{
    SHOWN_CLICK(ShownWindow::scrollAndClick(sendButton()));
    auto *dialog = m_page->findChild<SendLogDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    auto *edit = child<QTextEdit>(*dialog, "textEdit");
    QVERIFY(edit->toPlainText().isEmpty());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, lines.at(i));
    }
    if (!picture.isEmpty())
        keepPicture(*dialog, kTest, picture);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    SHOWN_CLICK(ShownWindow::click(child<QPushButton>(*dialog, button)));
    QVERIFY(!dialog->isVisible());
}

// Which files the archive takes, in which order, and what it logs for the
// missing ones; every entry deflated, with the file's bytes.
void TestSendLogs::archive_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("hasDescription");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("warnings");
    const QStringList all = LogArchive::logFileNames();
    QTest::newRow("three of them")
        << QStringList {"logs.txt", "logs.1.txt", "logs-updater.txt"} << false
        << QStringList {"logs.1.txt", "logs-updater.txt", "logs.txt"} << 6;
    QTest::newRow("all and a description")
        << all << true << QStringList {"logs-chat.1.txt",     "logs-chat.2.txt",  "logs-chat.3.txt",
                                       "logs-chat.txt",       "logs.1.txt",       "logs.2.txt",
                                       "logs.3.txt",          "logs-updater.txt", "logs.txt",
                                       "user-description.txt"}
        << 0;
    QTest::newRow("none, a description")
        << QStringList() << true << QStringList {"user-description.txt"} << 9;
    // A folder of that name stands for a file that cannot be read or written.
    QTest::newRow("unreadable log, unwritable description")
        << QStringList {"logs.txt", "logs.2.txt/", "user-description.txt/"} << true
        << QStringList {"logs.txt"} << 8;
}

void TestSendLogs::archive()
{
    QFETCH(QStringList, present);
    QFETCH(bool, hasDescription);
    QFETCH(QStringList, entries);
    QFETCH(int, warnings);
    for (const QString &name : present) {
        if (name.endsWith('/'))
            QVERIFY(QDir(folder()).mkdir(name.chopped(1)));
        else
            QVERIFY(writeFile(name, "content of " + name.toUtf8() + "\n"));
    }
    const QString description = QStringLiteral("It froze twice. \u00e9\n");
    LogCapture log;
    const QList<Entry> archive = unzip(LogArchive::build(folder(), hasDescription, description));
    QCOMPARE(names(archive), entries);
    QCOMPARE(log.count(QStringLiteral("Couldn't open input file: ") + folder() + '/'), warnings);
    if (present.contains(QStringLiteral("user-description.txt/")))
        QVERIFY(log.contains(QStringLiteral("Couldn't write the problem description")));
    for (const Entry &entry : archive) {
        QCOMPARE(entry.method, kDeflated);
        const QByteArray expected = entry.name == LogArchive::descriptionFileName()
            ? description.toLocal8Bit()
            : "content of " + entry.name.toUtf8() + "\n";
        QCOMPARE(entry.data, expected);
    }
}

// A description of blanks and line breaks is sent, as the last entry, to
// the service under the user's archive name; the button and the status
// follow the sending.
void TestSendLogs::sendWithBlankDescription()
{
    QVERIFY(writeFile("logs.txt", "today's log\n"));
    SettingsForm *page = makePage();
    page->setTimings({10000, 400, 0});
    USE_DIALOG(QStringLiteral("  \n "), "send");
    QVERIFY(!sendButton()->isEnabled());
    QCOMPARE(status()->text(), QStringLiteral("Sending logs..."));
    QTRY_COMPARE_WITH_TIMEOUT(status()->text(), QStringLiteral("Logs sent!"), 10000);
    QVERIFY(!sendButton()->isEnabled());

    const QJsonArray uploads = newUploads();
    QCOMPARE(uploads.size(), 1);
    const QJsonObject upload = uploads.first().toObject();
    QCOMPARE(upload.value("parts").toInt(), 1);
    QCOMPARE(upload.value("filename").toString(), LogSendAPI::archiveFileName(kEmail));
    const QList<Entry> archive = unzip(archiveOf(upload));
    QCOMPARE(names(archive), (QStringList {"logs.txt", "user-description.txt"}));
    QCOMPARE(archive.last().data, QByteArray("  \n "));

    // Both go back 400 ms later (20000 ms in the program).
    QCOMPARE(SettingsForm::Timings().logStatusMs, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(sendButton()->isEnabled(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(status()->text().isEmpty(), 3000);
}

void TestSendLogs::cancelSendsNothing()
{
    QVERIFY(writeFile("logs.txt", "today's log\n"));
    QVERIFY(writeFile("user-description.txt", "an earlier description\n"));
    makePage();
    USE_DIALOG(QStringLiteral("never mind"), "cancel");
    QTest::qWait(400);
    QVERIFY(newUploads().isEmpty());
    QVERIFY(status()->text().isEmpty());

    USE_DIALOG(QString(), "send");
    QTRY_COMPARE_WITH_TIMEOUT(newUploads().size(), 1, 10000);
    QCOMPARE(names(unzip(archiveOf(newUploads().first()))), QStringList {"logs.txt"});
    QFile kept(folder() + "/user-description.txt");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an earlier description\n"));
}

void TestSendLogs::failures_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("logged");
    QTest::newRow("500") << htmlReply("/tech/log-tracker", 500)
                         << "Logs sending failed error code: InternalServerError status code: 500";
    QTest::newRow("time-out") << QJsonObject {{"path", "/tech/log-tracker"}, {"delayMs", 5000}}
                              << "Logs sending failed error code: OperationCanceledError";
}

void TestSendLogs::failures()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, logged);
    QVERIFY(writeFile("logs.txt", "today's log\n"));
    QVERIFY(m_service.script(script));
    SettingsForm *page = makePage();
    page->setTimings({10000, 20000, 500});
    LogCapture log;
    USE_DIALOG(QString(), "send");
    QTRY_VERIFY_WITH_TIMEOUT(status()->text().startsWith(QLatin1String("Network error: ")), 10000);
    QVERIFY(sendButton()->isEnabled());
    QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
    QVERIFY(newUploads().isEmpty());
    QVERIFY(!log.contains(QStringLiteral("Logs successfully sent")));
}

// 20 MiB of logs are packed by a worker: the GUI thread's timer keeps
// ticking while the sending runs.
void TestSendLogs::packingKeepsGuiResponsive()
{
    constexpr int kFileBytes = 5 * 1024 * 1024;
    for (const char *name : {"logs.txt", "logs.1.txt", "logs.2.txt", "logs.3.txt"})
        QVERIFY(writeFile(QString::fromLatin1(name), logLines(name, kFileBytes)));
    makePage();
    // The longest gap between the ticks of a 5 ms timer on the GUI thread
    // while run() lasts; idle first, for what the machine's load alone costs.
    const auto longestStall = [this](const std::function<bool()> &done, qint64 *took) {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        connect(&tick, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            longest = qMax(longest, now - last);
            last = now;
        });
        clock.start();
        tick.start(5);
        const bool finished = QTest::qWaitFor(done, 60000);
        *took = clock.elapsed();
        return finished ? longest : -1;
    };
    qint64 idleTook = 0;
    QElapsedTimer idle;
    idle.start();
    const qint64 idleStall = longestStall([&idle] { return idle.elapsed() > 1000; }, &idleTook);
    QElapsedTimer call;
    call.start();
    const qint64 callCpuAtStart = threadCpuMs();
    USE_DIALOG(QString(), "send");
    const qint64 callCpuMs = threadCpuMs() - callCpuAtStart;
    const qint64 callMs = call.elapsed();
    qint64 took = 0;
    const qint64 stall
        = longestStall([this] { return status()->text() == QLatin1String("Logs sent!"); }, &took);
    qInfo("sending 20 MiB of logs took %lld ms; the GUI thread's longest stall was %lld ms "
          "(idle: %lld ms); the click's own handling took %lld ms of the GUI thread "
          "(%lld ms on the clock)",
          took, stall, idleStall, callCpuMs, callMs);
    QVERIFY(stall >= 0);
    // Packing in the click would take the GUI thread most of a second.
    QVERIFY2(callCpuMs < 50, qPrintable(QString::number(callCpuMs)));
    // Packing on the GUI thread would stall it for most of the sending; a
    // machine busier now than in the idle second stretches the ticks alone.
    QVERIFY2(stall < 50 + idleStall || stall * 10 < took, qPrintable(QString::number(stall)));
    const QList<Entry> archive = unzip(archiveOf(newUploads().first()));
    QCOMPARE(names(archive), (QStringList {"logs.1.txt", "logs.2.txt", "logs.3.txt", "logs.txt"}));
    QCOMPARE(archive.last().data.size(), kFileBytes);
}

void TestSendLogs::viewers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("lastLine"); // empty: no window
    const QByteArray lines = logLines("viewer", 200000) + "the very last line";
    QTest::newRow("app logs") << "showLogsPushButton"
                              << "logs.txt" << lines << "Tavo Logs"
                              << "the very last line";
    QTest::newRow("update logs") << "showUpdateLogs"
                                 << "logs-updater.txt"
                                 << QByteArray("update step 1\nupdate done\0hidden", 32)
                                 << "Tavo Update Logs"
                                 << "update done";
    QTest::newRow("empty") << "showLogsPushButton"
                           << "logs.txt" << QByteArray() << "Tavo Logs"
                           << "";
    QTest::newRow("missing") << "showUpdateLogs"
                             << "" << QByteArray() << "Tavo Update Logs"
                             << "";
}

void TestSendLogs::viewers()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QFETCH(QString, lastLine);
    if (!file.isEmpty())
        QVERIFY(writeFile(file, content));
    SettingsForm *page = makePage();
    SHOWN_CLICK(
        ShownWindow::scrollAndClick(child<QPushButton>(*page, button.toLatin1().constData())));
    if (lastLine.isEmpty()) {
        QTest::qWait(300);
        QVERIFY(viewersTitled(title).isEmpty());
        return;
    }
    QTRY_COMPARE(viewersTitled(title).size(), 1);
    QWidget *viewer = viewersTitled(title).first();
    QTest::qWait(100);
    const QRect screen = page->screen()->geometry();
    QCOMPARE(viewer->geometry(),
             QRect(screen.x() + screen.width() / 2 - 450, screen.y() + screen.height() / 2 - 250,
                   900, 500));
    auto *text = viewer->findChild<QPlainTextEdit *>();
    QVERIFY(text && text->isReadOnly());
    QVERIFY(text->toPlainText().endsWith(lastLine));
    QVERIFY(!text->toPlainText().contains(QLatin1String("hidden")));
    QScrollBar *bar = text->verticalScrollBar();
    if (content.size() > 100000) {
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }
    keepPicture(*viewer, kTest,
                QStringLiteral("viewer-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    // Each click opens one more.
    SHOWN_CLICK(
        ShownWindow::scrollAndClick(child<QPushButton>(*page, button.toLatin1().constData())));
    QTRY_COMPARE(viewersTitled(title).size(), 2);
}

// With the real log file: a sign-in with the password and a socket opened
// with the token leave neither in the archive that is sent.
void TestSendLogs::archiveHoldsNoSecret()
{
    setupLogging();
    LoginAPI login;
    Outcome signIn(&login);
    enqueueApiRequest(&login, kEmail, kPassword);
    QVERIFY(signIn.wait());
    QCOMPARE(signIn.finished.count(), 1);
    const QString token = Globals::instance().options()->accessToken();
    QVERIFY(!token.isEmpty());
    const QString socketBase = m_service.openSocketServer(25000, 5000);
    QVERIFY(!socketBase.isEmpty());
    QVERIFY(Service::setSocketBaseUrl(socketBase));
    SocketIO socket;
    QSignalSpy connected(&socket, &SocketIO::socketConnected);
    socket.connect();
    QVERIFY(connected.wait(10000));

    makePage();
    USE_DIALOG(QStringLiteral("my password is not here"), "send", QStringLiteral("dialog"));
    QTRY_COMPARE_WITH_TIMEOUT(newUploads().size(), 1, 10000);
    const QList<Entry> archive = unzip(archiveOf(newUploads().first()));
    QVERIFY(names(archive).contains(QStringLiteral("logs.txt")));
    for (const Entry &entry : archive) {
        QVERIFY2(!entry.data.contains(token.toUtf8()), qPrintable(entry.name));
        QVERIFY2(!entry.data.contains(kPassword.toUtf8()), qPrintable(entry.name));
    }
    const QByteArray log = archive.at(names(archive).indexOf("logs.txt")).data;
    QVERIFY2(log.contains("LoginAPI"), log.right(2000).constData());
    QVERIFY(log.contains("Logs sending"));
}

QTEST_MAIN(TestSendLogs)
#include "tst_sendlogs.moc"
