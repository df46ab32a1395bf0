#include "settings/updatecontroller.h"

#include "logcapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder with a stand-in maintenance tool. The tool logs each
// argument it gets to "args.txt" and behaves as files beside it say:
// "version.txt" is the version it prints, "check.txt" what the update query
// prints; "version-hang", "version-crash", "query-hang" and "query-crash"
// make that query hang or crash (the update query after printing),
// "query-delay" delays the update query by that many seconds, "query-wait"
// holds it until a file "release" appears beside it.
class ToolFolder
{
public:
    explicit ToolFolder(const QString &version = QStringLiteral("4.6.2"),
                        const QString &check = QString())
    {
        const QByteArray tool
            = QStringLiteral("#!/bin/sh\n"
                             "d='%1'\n"
                             "echo \"$1\" >> \"$d/args.txt\"\n"
                             "if [ \"$1\" = --version ]; then\n"
                             "  [ -f \"$d/version-hang\" ] && exec sleep 60\n"
                             "  [ -f \"$d/version-crash\" ] && kill -s SEGV $$\n"
                             "  echo \"IFW Version: $(cat \"$d/version.txt\"), Build date: x\"\n"
                             "  exit 0\n"
                             "fi\n"
                             "[ -f \"$d/query-delay\" ] && sleep \"$(cat \"$d/query-delay\")\"\n"
                             "if [ -f \"$d/query-wait\" ]; then\n"
                             "  n=0\n"
                             "  while [ ! -f \"$d/release\" ] && [ $n -lt 1200 ]; do\n"
                             "    sleep 0.05; n=$((n + 1))\n"
                             "  done\n"
                             "fi\n"
                             "[ -f \"$d/query-hang\" ] && exec sleep 60\n"
                             "cat \"$d/check.txt\"\n"
                             "[ -f \"$d/query-crash\" ] && kill -s SEGV $$\n"
                             "exit 0\n")
                  .arg(m_dir.path())
                  .toUtf8();
        m_ok = m_dir.isValid() && writeFile(path("maintenancetool"), tool)
            && QFile::setPermissions(path("maintenancetool"),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            && writeFile(path("version.txt"), version.toUtf8())
            && writeFile(path("check.txt"), check.toUtf8());
    }
    bool isValid() const { return m_ok; }
    QString path(const QString &name = QString()) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }
    bool mark(const QString &name, const QByteArray &content = "1") const
    {
        return writeFile(path(name), content);
    }
    // The arguments the tool got, one per query.
    QStringList arguments() const
    {
        return QString::fromUtf8(readFile(path("args.txt"))).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

QString offer(const QString &version)
{
    return QStringLiteral("<update name=\"Tavo\" version=\"%1\" size=\"1\"/>\n").arg(version);
}

// Spies on the three outcome signals of one controller.
struct Outcomes
{
    explicit Outcomes(UpdateController &c)
        : found(&c, &UpdateController::updateFound)
        , notFound(&c, &UpdateController::updateNotFound)
        , error(&c, &UpdateController::checkUpdateError)
    { }
    int count() const { return found.count() + notFound.count() + error.count(); }
    QSignalSpy found;
    QSignalSpy notFound;
    QSignalSpy error;
};

const char *const kStyleVariables[]
    = {"QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_AUTO_SCREEN_SCALE_FACTOR"};

} // namespace

class TestUpdateController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void queryArgument_data();
    void queryArgument();
    void outcome_data();
    void outcome();
    void failedCheckEndsOnce_data();
    void failedCheckEndsOnce();
    void secondCheckHasItsOwnTimeout();
    void checkWhileRunningStartsNothing();
    void updateProgramGetsCleanEnvironment();
    void failedUpdateStartKeepsRunning();
    void failedVersions_data();
    void failedVersions();
};

void TestUpdateController::initTestCase()
{
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName("Tavo");
}

void TestUpdateController::queryArgument_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("argument");
    QTest::newRow("4.6.1") << "IFW Version: 4.6.1, Build date: Jan"
                           << "ch";
    QTest::newRow("4.6.1 any case") << "Version: 4.6.1, x"
                                    << "ch";
    QTest::newRow("4.6.2") << "IFW Version: 4.6.2, Build date: Jan"
                           << "--checkupdates";
    QTest::newRow("no version") << "something else"
                                << "--checkupdates";
    QTest::newRow("comma first") << "a, IFW Version: 4.6.1"
                                 << "--checkupdates";
}

void TestUpdateController::queryArgument()
{
    QFETCH(QString, output);
    QFETCH(QString, argument);
    QCOMPARE(UpdateController::queryArgument(output), argument);
}

void TestUpdateController::outcome_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("found"); // empty: not found
    QTest::addColumn<QString>("argument");
    QTest::newRow("newer") << "4.6.2" << offer("0.2.0") << "0.2.0"
                           << "--checkupdates";
    QTest::newRow("old tool") << "4.6.1" << offer("0.2.0") << "0.2.0"
                              << "ch";
    QTest::newRow("same") << "4.6.2" << offer("0.1.469") << ""
                          << "--checkupdates";
    QTest::newRow("longer number") << "4.6.2" << offer("0.1.469.0") << "0.1.469.0"
                                   << "--checkupdates";
    QTest::newRow("not a number") << "4.6.2" << offer("abc") << ""
                                  << "--checkupdates";
    QTest::newRow("lower-case product") << "4.6.2"
                                        << "<update name=\"tavo\" version=\"9.0\"/>"
                                        << ""
                                        << "--checkupdates";
    QTest::newRow("first line counts") << "4.6.2" << offer("0.1.1") + offer("9.0.0") << ""
                                       << "--checkupdates";
    QTest::newRow("empty") << "4.6.2"
                           << ""
                           << ""
                           << "--checkupdates";
}

void TestUpdateController::outcome()
{
    QFETCH(QString, version);
    QFETCH(QString, check);
    QFETCH(QString, found);
    QFETCH(QString, argument);
    ToolFolder folder(version, check);
    QVERIFY(folder.isValid());
    UpdateController controller;
    controller.setToolFolder(folder.path());
    Outcomes outcomes(controller);
    controller.checkUpdate();
    QVERIFY(controller.isCheckRunning());
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, 5000);
    QVERIFY(!controller.isCheckRunning());
    QCOMPARE(outcomes.error.count(), 0);
    if (found.isEmpty())
        QCOMPARE(outcomes.notFound.count(), 1);
    else
        QCOMPARE(outcomes.found.first().first().value<QVersionNumber>(),
                 QVersionNumber::fromString(found));
    QCOMPARE(folder.arguments(), (QStringList {"--version", argument}));
}

// Every failure of either query, a hang included, ends the check with one
// error and nothing after it.
void TestUpdateController::failedCheckEndsOnce_data()
{
    QTest::addColumn<QString>("mark"); // empty: no tool at all
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("queries");
    QTest::newRow("no tool") << QString() << "check maintenance version error: " << QStringList();
    QTest::newRow("version query hangs")
        << "version-hang"
        << "check maintenance version error: " << QStringList {"--version"};
    QTest::newRow("version query crashes")
        << "version-crash"
        << "check maintenance version error: " << QStringList {"--version"};
    QTest::newRow("update query hangs")
        << "query-hang"
        << "maintenance tool crashed" << QStringList {"--version", "--checkupdates"};
    QTest::newRow("update query crashes")
        << "query-crash"
        << "maintenance tool crashed" << QStringList {"--version", "--checkupdates"};
}

void TestUpdateController::failedCheckEndsOnce()
{
    QFETCH(QString, mark);
    QFETCH(QString, message);
    QFETCH(QStringList, queries);
    // The update query offers a version, so that an outcome after the error
    // would show.
    ToolFolder folder(QStringLiteral("4.6.2"), offer("9.0.0"));
    QVERIFY(folder.isValid());
    if (mark.isEmpty())
        QVERIFY(QFile::remove(folder.path("maintenancetool")));
    else
        QVERIFY(folder.mark(mark));
    UpdateController controller;
    controller.setToolFolder(folder.path());
    const int timeoutMs = 1500;
    controller.setCheckTimeout(timeoutMs);
    Outcomes outcomes(controller);
    QElapsedTimer clock;
    clock.start();
    controller.checkUpdate();
    QVERIFY(outcomes.error.wait(timeoutMs + 3000));
    QVERIFY2(clock.elapsed() < timeoutMs + 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!controller.isCheckRunning());
    QVERIFY2(outcomes.error.first().first().toString().startsWith(message),
             qPrintable(outcomes.error.first().first().toString()));
    // Past the time-out: nothing more of that check.
    QTest::qWait(timeoutMs + 500);
    QCOMPARE(outcomes.count(), 1);
    QCOMPARE(folder.arguments(), queries);
}

// A check started soon after another ends on its own terms: the first
// check's time-out must not cut it short.
void TestUpdateController::secondCheckHasItsOwnTimeout()
{
    ToolFolder folder(QStringLiteral("4.6.2"), offer("9.0.0"));
    QVERIFY(folder.isValid());
    UpdateController controller;
    controller.setToolFolder(folder.path());
    const int firstTimeout = 6000;
    controller.setCheckTimeout(firstTimeout);
    Outcomes outcomes(controller);
    controller.checkUpdate();
    // Let the second check go only once the first check's time-out has come
    // and gone; a coarse timer may fire up to 5 % late, so wait a fifth more.
    QTimer release;
    release.setSingleShot(true);
    release.setTimerType(Qt::PreciseTimer);
    connect(&release, &QTimer::timeout, [&folder] { QVERIFY(folder.mark("release")); });
    release.start(firstTimeout + firstTimeout / 5);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.found.count(), 1, firstTimeout);

    // The second check runs across the first one's time-out, which must not
    // end it; its own time-out is far away.
    QVERIFY(folder.mark("query-wait"));
    controller.setCheckTimeout(120000);
    controller.checkUpdate();
    QVERIFY(controller.isCheckRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!release.isActive(), 2 * firstTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.found.count(), 2, 60000);
    QCOMPARE(outcomes.count(), 2);
    QCOMPARE(folder.arguments().size(), 4);
}

void TestUpdateController::checkWhileRunningStartsNothing()
{
    ToolFolder folder(QStringLiteral("4.6.2"), offer("9.0.0"));
    QVERIFY(folder.isValid());
    QVERIFY(folder.mark("query-delay", "1"));
    UpdateController controller;
    controller.setToolFolder(folder.path());
    Outcomes outcomes(controller);
    controller.checkUpdate();
    {
        LogCapture log;
        controller.checkUpdate();
        QVERIFY(log.contains("update check already running"));
    }
    // Asked again while the update query runs: still nothing new.
    QTRY_COMPARE_WITH_TIMEOUT(folder.arguments().size(), 2, 3000);
    controller.checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, 5000);
    QTest::qWait(300);
    QCOMPARE(outcomes.count(), 1);
    QCOMPARE(outcomes.found.count(), 1);
    QCOMPARE(folder.arguments(), (QStringList {"--version", "--checkupdates"}));
}

// The update program starts from the program folder with its arguments and
// an environment without this program's style settings, which this program
// keeps; then the event loop ends.
void TestUpdateController::updateProgramGetsCleanEnvironment()
{
    ToolFolder folder;
    QVERIFY(folder.isValid());
    const QString program = folder.path("hopvane");
    QVERIFY(writeFile(program,
                      "#!/bin/sh\n"
                      "out=\"$(dirname \"$0\")/ran\"\n"
                      "{ printf '%s\\n' \"$PWD\" \"$@\" ---; env; } >\"$out.tmp\" && "
                      "mv \"$out.tmp\" \"$out\"\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const char *name : kStyleVariables)
        qputenv(name, "7");
    QSettings().setValue("updateFailed", true);

    UpdateController controller;
    controller.setToolFolder(folder.path());
    bool started = false;
    QTimer::singleShot(0, &controller, [&] { started = controller.startUpdate(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });
    QCOMPARE(QCoreApplication::exec(), 0); // ended by the update's quit
    QVERIFY(started);
    // No check found a version: any update counts as failed until one runs.
    QCOMPARE(QSettings().value("updateFailed").toString(), QStringLiteral("true"));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.path("ran")), 5000);
    const QStringList lines = QString::fromUtf8(readFile(folder.path("ran"))).split('\n');
    const int end = lines.indexOf("---");
    QVERIFY(end > 0);
    QCOMPARE(lines.mid(0, end),
             (QStringList {QFileInfo(folder.path()).canonicalFilePath(), "-v", "--silentUpdate"}));
    const QStringList environment = lines.mid(end + 1);
    QVERIFY(environment.contains("HOME=" + qEnvironmentVariable("HOME")));
    for (const char *name : kStyleVariables) {
        QVERIFY2(environment.filter(QString::fromLatin1(name) + '=').isEmpty(), name);
        QCOMPARE(qgetenv(name), QByteArray("7"));
    }
    for (const char *name : kStyleVariables)
        qunsetenv(name);
}

void TestUpdateController::failedUpdateStartKeepsRunning()
{
    ToolFolder folder; // with no update program in it
    QVERIFY(folder.isValid());
    QSettings().setValue("updateFailed", true);
    qputenv("QT_FONT_DPI", "96");
    UpdateController controller;
    controller.setToolFolder(folder.path());
    LogCapture log;
    bool started = true;
    QTimer::singleShot(0, &controller, [&] { started = controller.startUpdate(); });
    QTimer::singleShot(500, [] { QCoreApplication::exit(3); });
    QCOMPARE(QCoreApplication::exec(), 3); // nothing quit the loop
    QVERIFY(!started);
    QVERIFY(log.contains("starting hopvane failed"));
    QVERIFY(log.contains("launching  \"" + folder.path("hopvane") + '"'));
    QCOMPARE(qgetenv("QT_FONT_DPI"), QByteArray("96"));
    QCOMPARE(QSettings().value("updateFailed").toString(), QStringLiteral("true"));
    qunsetenv("QT_FONT_DPI");
}

void TestUpdateController::failedVersions_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: no key
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("running"); // this program's version
    QTest::addColumn<bool>("kept"); // the key after the start

    QTest::newRow("none") << QVariant() << "5.0.0" << false << "4.0.0" << false;
    QTest::newRow("marked by the update program")
        << QVariant(true) << "5.0.0" << true << "4.0.0" << true;
    QTest::newRow("cleared by the update program")
        << QVariant(false) << "5.0.0" << false << "4.0.0" << true;
    QTest::newRow("that version") << QVariant("5.0.0") << "5.0.0" << true << "4.0.0" << true;
    QTest::newRow("a later one offered")
        << QVariant("5.0.0") << "5.0.1" << false << "4.0.0" << true;
    QTest::newRow("an older one offered")
        << QVariant("5.0.0") << "4.9.0" << true << "4.0.0" << true;
    QTest::newRow("the failed version runs")
        << QVariant("5.0.0") << "6.0.0" << false << "5.0.0" << false;
    QTest::newRow("a later version runs")
        << QVariant("5.0.0") << "6.0.0" << false << "5.2.0" << false;
}

// Whether a version's unattended update is tried, and when the mark of a
// failed one goes.
void TestUpdateController::failedVersions()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, offered);
    QFETCH(bool, failed);
    QFETCH(QString, running);
    QFETCH(bool, kept);
    QSettings().remove("updateFailed");
    if (stored.isValid())
        QSettings().setValue("updateFailed", stored);
    UpdateController::forgetUpdateThatRuns(QVersionNumber::fromString(running));
    QCOMPARE(QSettings().contains("updateFailed"), kept);
    QCOMPARE(UpdateController::updateFailedFor(QVersionNumber::fromString(offered)), failed);
    QSettings().remove("updateFailed");
}

QTEST_GUILESS_MAIN(TestUpdateController)
#include "tst_updatecontroller.moc"
