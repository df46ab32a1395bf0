#include "app/launcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void role_data();
    void role();
    void childArguments_data();
    void childArguments();
    void bannerLines_data();
    void bannerLines();
    void filterKeepsPartialLines();
    void decodesAsQtDoes_data();
    void decodesAsQtDoes();
    void legacyMenuEntry();
    void programRelaysAndEnds_data();
    void programRelaysAndEnds();
    void endsWithTheMainProcess();

private:
    // A copy of the built program file with the stand-in program library in
    // lib/ beside it, as an installed copy has its own.
    static bool makeProgramFolder(const QTemporaryDir &folder)
    {
        return QDir(folder.path()).mkpath("lib")
            && QFile::copy(TAVO_PROGRAM, folder.filePath("tavo"))
            && QFile::copy(FAKE_MAIN_LIBRARY, folder.filePath("lib/libtavo_main.so"));
    }
};

void TestLauncher::role_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("main");
    QTest::newRow("plain") << QStringList {"/opt/tavo/tavo"} << false;
    QTest::newRow("switch") << QStringList {"tavo", "--main-process"} << true;
    QTest::newRow("inside a path") << QStringList {"tavo", "/tmp/main-process.txt"} << true;
    QTest::newRow("the program path") << QStringList {"/opt/main-process/tavo"} << true;
    QTest::newRow("other case") << QStringList {"tavo", "--MAIN-PROCESS"} << false;
}

void TestLauncher::role()
{
    QFETCH(QStringList, args);
    QFETCH(bool, main);
    std::vector<QByteArray> bytes;
    std::vector<const char *> argv;
    for (const QString &a : args)
        bytes.push_back(a.toUtf8());
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    QCOMPARE(isMainProcess(int(argv.size()), argv.data()), main);
}

void TestLauncher::childArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QStringList>("child");
    QTest::newRow("x11") << QStringList {"tavo", "--autostart"} << QByteArray("x11")
                         << QStringList {"--autostart", "--main-process"};
    QTest::newRow("wayland any case") << QStringList {"tavo"} << QByteArray("Wayland")
                                      << QStringList {"--main-process", "-platform", "xcb"};
    QTest::newRow("unset") << QStringList {"tavo", "--quit"} << QByteArray()
                           << QStringList {"--quit", "--main-process"};
}

void TestLauncher::childArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, session);
    QFETCH(QStringList, child);
    std::vector<std::string> launcher;
    for (const QString &a : args)
        launcher.push_back(a.toStdString());
    QStringList result;
    for (const std::string &a :
         ::childArguments(launcher, session.isNull() ? nullptr : session.constData()))
        result << QString::fromStdString(a);
    QCOMPARE(result, child);
}

void TestLauncher::bannerLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("banner");
    QTest::newRow("version") << "QtAV 1.13.0(Jan  1 2020, 10:00:00)\n" << true;
    QTest::newRow("version inside") << "[x] QtAV 1.2.3(build) done\n" << true;
    QTest::newRow("version without build") << "QtAV 1.13.0\n" << false;
    QTest::newRow("framework") << "Multimedia framework base on Qt and FFmpeg.\n" << true;
    QTest::newRow("licence") << "Distributed under the terms of LGPLv2.1 or later.\n" << true;
    QTest::newRow("licence without version") << "Distributed under the terms of LGPLv. or later.\n"
                                             << true;
    QTest::newRow("copyright") << "Copyright (C) 2012-2019 Some Body <some@body.example>\n" << true;
    QTest::newRow("copyright one year")
        << "Copyright (C) 2012 Sömé Body <sömé@body.example>" << true;
    QTest::newRow("copyright no address") << "Copyright (C) 2012 Some Body <some body>\n" << false;
    QTest::newRow("donate") << "Donate: https://example.org/donate\n" << true;
    QTest::newRow("source") << "Source: https://example.org/src\n" << true;
    QTest::newRow("home") << "Home page: http://example.org\n" << true;
    QTest::newRow("home without address") << "Home page: example.org\n" << false;
    QTest::newRow("capi") << "capi::version: 1.0.3\n" << true;
    QTest::newRow("capi short") << "capi::version: 1.0\n" << false;
    QTest::newRow("ordinary") << "MainWindow: appInitAPI finished\n" << false;
    QTest::newRow("empty") << "" << false;
}

// The patterns as Qt's regular expressions have them are the reference.
void TestLauncher::bannerLines()
{
    QFETCH(QString, line);
    QFETCH(bool, banner);
    const QStringList reference {
        "QtAV (.*?)\\.(.*?)\\.(.*?)\\((.*?)\\)",
        "Multimedia framework base on Qt and FFmpeg\\.",
        "Distributed under the terms of LGPLv\\d*?\\.\\d*? or later\\.",
        "Copyright \\(C\\) \\d{4}(?:-\\d{4})? .*<\\S+@\\S+>",
        "Donate: https?://\\S+",
        "Source: https?://\\S+",
        "Home page: https?://\\S+",
        "capi::version: \\d*\\.\\d*\\.\\d*",
    };
    bool matched = false;
    for (const QString &pattern : reference)
        matched = matched || QRegularExpression(pattern).match(line).hasMatch();
    QCOMPARE(matched, banner);

    const BannerPatterns patterns;
    const std::string text = line.toStdString();
    QCOMPARE(patterns.filterChildOutput(text), banner ? std::string() : text);
}

void TestLauncher::filterKeepsPartialLines()
{
    const BannerPatterns patterns;
    ChildOutputFilter f(patterns);
    const auto filter = [&f](const QByteArray &chunk) {
        return QByteArray::fromStdString(f.filter(chunk.constData(), size_t(chunk.size())));
    };
    QCOMPARE(filter("QtAV 1.2.3(x)\nkept\npar"), QByteArray("kept\n"));
    QCOMPARE(filter("tial\n"), QByteArray("partial\n"));
    QCOMPARE(filter("capi::version: 1"), QByteArray());
    QCOMPARE(filter(".2.3\nlast"), QByteArray());
    // A chunk counts up to its first NUL.
    QCOMPARE(filter(QByteArray(" words\0hidden\n", 14)), QByteArray());
    QCOMPARE(filter(" end\n\xC3"), QByteArray("last words end\n"));
    // A character split over two reads stays whole.
    QCOMPARE(filter("\xA9\n"), QByteArray("\xC3\xA9\n"));
    QCOMPARE(filter("Home page: http://x"), QByteArray());
    QCOMPARE(QByteArray::fromStdString(f.flush()), QByteArray());
    QCOMPARE(filter("rest"), QByteArray());
    QCOMPARE(QByteArray::fromStdString(f.flush()), QByteArray("rest"));
}

void TestLauncher::decodesAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("plain text\n");
    QTest::newRow("two, three and four bytes")
        << QByteArray("\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    QTest::newRow("stray bytes") << QByteArray("a\xFF"
                                               "b\x80"
                                               "c\xC1\xBF");
    QTest::newRow("cut sequence") << QByteArray("c\xE2\x82"
                                                "d\xF0\x9F\x98");
    QTest::newRow("surrogate") << QByteArray("d\xED\xA0\x80"
                                             "e");
    QTest::newRow("overlong") << QByteArray("\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF");
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80\xF5\x80\x80\x80");
    QTest::newRow("highest") << QByteArray("\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xED\x9F\xBF");
    QTest::newRow("BOM inside") << QByteArray("x\xEF\xBB\xBFy");
}

void TestLauncher::decodesAsQtDoes()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(decodeUtf8(bytes.constData(), size_t(bytes.size()))),
             QString::fromUtf8(bytes).toUtf8());
}

void TestLauncher::legacyMenuEntry()
{
    QTemporaryDir dir;
    const auto write = [&dir](const char *name, const QByteArray &text) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    const auto read = [&dir](const char *name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    QVERIFY(write("tavo.desktop", "old\n"));
    renameLegacyMenuEntry(dir.path().toStdString());
    QVERIFY(!QFile::exists(dir.filePath("tavo.desktop")));
    QCOMPARE(read("tavo_app.desktop"), QByteArray("old\n"));
    renameLegacyMenuEntry(dir.path().toStdString()); // nothing to do
    QCOMPARE(read("tavo_app.desktop"), QByteArray("old\n"));
    // An entry of the current name is not replaced.
    QVERIFY(write("tavo.desktop", "older\n"));
    renameLegacyMenuEntry(dir.path().toStdString());
    QCOMPARE(read("tavo_app.desktop"), QByteArray("old\n"));
    QCOMPARE(read("tavo.desktop"), QByteArray("older\n"));
}

void TestLauncher::programRelaysAndEnds_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("finished");
    QTest::newRow("normal") << QStringList {} << QByteArray("x11") << 0 << QByteArray();
    QTest::newRow("exit 3") << QStringList {"--exit=3"} << QByteArray() << 3
                            << QByteArray("Tavo process finished 3 QProcess::NormalExit\n");
    QTest::newRow("killed") << QStringList {"--killed", "--then"} << QByteArray("wayland") << 1
                            << QByteArray("Tavo process finished 9 QProcess::CrashExit\n");
}

// The program file as a person starts it: the launcher starts the same file
// as the main process and relays both of its streams, banner lines taken
// out.
void TestLauncher::programRelaysAndEnds()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, session);
    QFETCH(int, code);
    QFETCH(QByteArray, finished);
    QTemporaryDir folder;
    QVERIFY(makeProgramFolder(folder));
    const QString appDir = QDir(folder.path()).canonicalPath();
    QVERIFY(QDir(folder.path()).mkpath("data/applications"));
    QFile legacy(folder.filePath("data/applications/tavo.desktop"));
    QVERIFY(legacy.open(QIODevice::WriteOnly));
    legacy.close();

    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_LIBRARY_PATH", "/the/users/lib");
    env.remove("QT_QPA_PLATFORM_PLUGIN_PATH");
    env.remove("TAVO_SET_ENV");
    env.insert("XDG_DATA_HOME", folder.filePath("data"));
    if (session.isNull())
        env.remove("XDG_SESSION_TYPE");
    else
        env.insert("XDG_SESSION_TYPE", session);
    launcher.setProcessEnvironment(env);
    launcher.start(folder.filePath("tavo"), args);
    QVERIFY(launcher.waitForFinished(60000));
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), code);

    QVERIFY(QFile::exists(folder.filePath("data/applications/tavo_app.desktop")));
    QVERIFY(!legacy.exists());
    const QByteArray out = launcher.readAllStandardOutput();
    const QByteArray err = launcher.readAllStandardError();
    QByteArray childArgs;
    for (const QString &a : args)
        childArgs += a.toUtf8() + '|';
    childArgs += "--main-process|";
    if (session == "wayland")
        childArgs += "-platform|xcb|";
    QCOMPARE(out,
             "program=" + appDir.toUtf8() + "/tavo\nargs=" + childArgs + "\ncwd=" + appDir.toUtf8()
                 + "\nLD_LIBRARY_PATH=" + appDir.toUtf8()
                 + "/lib\nQT_QPA_PLATFORM_PLUGIN_PATH=" + appDir.toUtf8()
                 + "/plugins\nTAVO_SET_ENV=LD_LIBRARY_PATH:QT_QPA_PLATFORM_PLUGIN_PATH\n"
                   "TAVO_USER_ENV_LD_LIBRARY_PATH=/the/users/lib\n"
                   "kept line\nsplit line \xC3\xA9\nno newline at the end");
    QCOMPARE(err, "error line\nlast error line\n" + finished);
}

// A program the main process leaves behind (a restart, the update program)
// may hold its output pipes: the launcher ends with the main process all
// the same.
void TestLauncher::endsWithTheMainProcess()
{
    QTemporaryDir folder;
    QVERIFY(makeProgramFolder(folder));
    QProcess launcher;
    launcher.start(folder.filePath("tavo"), {"--detached"});
    QVERIFY(launcher.waitForFinished(60000));
    QCOMPARE(launcher.exitCode(), 0);
    QVERIFY(launcher.readAllStandardOutput().endsWith("kept line\nsplit line \xC3\xA9\n"
                                                      "no newline at the end"));
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
