#include "core/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

const char *const kWriteEntrySwitch = "--write-entry";

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Reads one Exec value back as the Desktop Entry specification says: string
// escapes first, then quoted arguments.
QStringList parseExec(const QString &value)
{
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n') ? QChar('\n')
                : next == QLatin1Char('t')        ? QChar('\t')
                : next == QLatin1Char('r')        ? QChar('\r')
                : next == QLatin1Char('s')        ? QChar(' ')
                                                  : next;
        } else {
            unescaped += value[i];
        }
    }
    QStringList args;
    QString current;
    bool quoted = false, inArg = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (c == QLatin1Char('%') && i + 1 < unescaped.size()
            && unescaped[i + 1] == QLatin1Char('%')) {
            current += unescaped[++i]; // "%%" is a literal percent sign
            inArg = true;
        } else if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size())
                current += unescaped[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = inArg = true;
        } else if (c == QLatin1Char(' ')) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    return args;
}

// Run as a copy of this program: writes the entry, or records that the
// entry started it.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    if (qstrcmp(argv[1], kWriteEntrySwitch) == 0) {
        Autostart().setEnabled(true);
        return 0;
    }
    QFile out(QDir::home().filePath(QStringLiteral("started-by-entry.txt")));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QCoreApplication::arguments().join(QLatin1Char('\n')).toUtf8());
    return 0;
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void entryFiles_data();
    void entryFiles();
    void enablingTwiceWritesOneEntry();
    void createsMissingFolder();
    void unwritableFolderIsQuiet();
    void nameFallsBackToProgramFile();
    void execArgument_data();
    void execArgument();
    void entryStartsProgramInFolderWithBlank();

private:
    QString expectedEntry() const;
};

void TestAutostart::init()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    QDir(Autostart::folder()).removeRecursively();
}

QString TestAutostart::expectedEntry() const
{
    return QStringLiteral("[Desktop Entry]\nExec=\"%1\" --autostart\nType=Application\n")
        .arg(QCoreApplication::applicationFilePath());
}

void TestAutostart::entryFiles_data()
{
    QTest::addColumn<bool>("entryBefore");
    QTest::addColumn<bool>("legacyBefore");
    QTest::addColumn<bool>("enabled");
    for (bool enabled : {true, false}) {
        const char *mode = enabled ? "enable" : "disable";
        QTest::addRow("%s, no files", mode) << false << false << enabled;
        QTest::addRow("%s, old entry", mode) << true << false << enabled;
        QTest::addRow("%s, legacy entry", mode) << false << true << enabled;
        QTest::addRow("%s, both", mode) << true << true << enabled;
    }
}

void TestAutostart::entryFiles()
{
    QFETCH(bool, entryBefore);
    QFETCH(bool, legacyBefore);
    QFETCH(bool, enabled);
    Autostart autostart;
    QCOMPARE(autostart.entryPath(), QDir::homePath() + "/.config/autostart/Tavo_app.desktop");
    QCOMPARE(autostart.legacyEntryPath(), QDir::homePath() + "/.config/autostart/Tavo.desktop");
    if (entryBefore)
        writeFile(autostart.entryPath(), "[Desktop Entry]\nExec=/old/path/tavo --autostart\n");
    if (legacyBefore)
        writeFile(autostart.legacyEntryPath(), "[Desktop Entry]\nExec=/old/tavo\n");

    autostart.setEnabled(enabled);
    QVERIFY(!QFile::exists(autostart.legacyEntryPath()));
    if (enabled)
        QCOMPARE(readAll(autostart.entryPath()), expectedEntry());
    else
        QVERIFY(!QFile::exists(autostart.entryPath()));
    const int files = QDir(Autostart::folder()).entryList(QDir::Files | QDir::Hidden).size();
    QCOMPARE(files, enabled ? 1 : 0);
}

void TestAutostart::enablingTwiceWritesOneEntry()
{
    Autostart().setEnabled(true);
    Autostart().setEnabled(true);
    QCOMPARE(readAll(Autostart().entryPath()), expectedEntry());
    QCOMPARE(QDir(Autostart::folder()).entryList(QDir::Files).size(), 1);
    QCOMPARE(Autostart().command(),
             '"' + QCoreApplication::applicationFilePath() + "\" --autostart");
}

void TestAutostart::createsMissingFolder()
{
    QDir(QDir::homePath() + "/.config").removeRecursively();
    Autostart().setEnabled(false);
    QVERIFY(!QDir(Autostart::folder()).exists()); // disabling creates nothing
    Autostart().setEnabled(true);
    QCOMPARE(readAll(Autostart().entryPath()), expectedEntry());
}

void TestAutostart::unwritableFolderIsQuiet()
{
    // A plain file where the folder should be: nothing can be written.
    QDir(QDir::homePath() + "/.config").removeRecursively();
    writeFile(QDir::homePath() + "/.config/autostart", "not a folder");
    Autostart().setEnabled(true);
    QVERIFY(QFileInfo(QDir::homePath() + "/.config/autostart").isFile());
    QFile::remove(QDir::homePath() + "/.config/autostart");
}

void TestAutostart::nameFallsBackToProgramFile()
{
    QCoreApplication::setApplicationName(QString());
    Autostart autostart;
    // An empty name reads as the file name of the program.
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    QCOMPARE(autostart.appName(), base);
    autostart.setEnabled(true);
    QVERIFY(QFile::exists(Autostart::folder() + base + "_app.desktop"));
}

void TestAutostart::execArgument_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "/opt/tavo/tavo"
                           << R"("/opt/tavo/tavo")";
    QTest::newRow("blank") << "/home/a b/tavo"
                           << R"("/home/a b/tavo")";
    QTest::newRow("dollar") << "/x/$HOME/tavo"
                            << R"("/x/\\$HOME/tavo")";
    QTest::newRow("quote") << R"(/x/"q"/tavo)"
                           << R"("/x/\\"q\\"/tavo")";
    QTest::newRow("backtick") << "/x/`id`/tavo"
                              << R"("/x/\\`id\\`/tavo")";
    QTest::newRow("backslash") << R"(/x/a\b/tavo)"
                               << R"("/x/a\\\\b/tavo")";
    QTest::newRow("field code") << "/x/100%u/tavo"
                                << R"("/x/100%%u/tavo")";
    QTest::newRow("line feed") << "/x/a\nb/tavo"
                               << R"("/x/a\nb/tavo")";
    QTest::newRow("non-ASCII") << "/home/jürgen/tavo"
                               << R"("/home/jürgen/tavo")";
}

void TestAutostart::execArgument()
{
    QFETCH(QString, path);
    QFETCH(QString, written);
    const QString value = Autostart::execArgument(path);
    QCOMPARE(value, written);
    QCOMPARE(parseExec(value + " --autostart"), QStringList({path, "--autostart"}));
}

void TestAutostart::entryStartsProgramInFolderWithBlank()
{
    const QString gio = QStringLiteral("/usr/bin/gio");
    QVERIFY2(QFile::exists(gio), "gio (libglib2.0-bin) launches desktop entries");
    QTemporaryDir dir;
    // GLib's launcher cannot start a program whose path holds "%" (it checks
    // the path before it expands "%%"), so the folder holds none.
    const QString folder = dir.filePath(QStringLiteral("my programs $HOME \"q\""));
    QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/tavo test");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

    QCOMPARE(QProcess::execute(program, {QString::fromLatin1(kWriteEntrySwitch)}), 0);
    const QString entry = Autostart::folder() + QStringLiteral("Tavo_app.desktop");
    QVERIFY(readAll(entry).contains(QStringLiteral("Exec=\"")));

    const QString marker = QDir::home().filePath(QStringLiteral("started-by-entry.txt"));
    QFile::remove(marker);
    QProcess launch;
    launch.setProcessChannelMode(QProcess::ForwardedChannels);
    launch.start(gio, {QStringLiteral("launch"), entry});
    QVERIFY(launch.waitForFinished(30000));
    QCOMPARE(launch.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && !readAll(marker).isEmpty(), 30000);
    QCOMPARE(readAll(marker), program + QStringLiteral("\n--autostart"));
}

int main(int argc, char **argv)
{
    if (argc > 1
        && (qstrcmp(argv[1], kWriteEntrySwitch) == 0 || qstrcmp(argv[1], "--autostart") == 0))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestAutostart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_autostart.moc"
