#include "app/launcher.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
    void relaysAndEndsWithChildCode_data();
    void relaysAndEndsWithChildCode();
    void missingProgramFails();
    void legacyMenuEntry();

private:
    static QByteArray readAll(FILE *f)
    {
        fflush(f);
        rewind(f);
        QByteArray out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, int(n));
        return out;
    }
};

void TestLauncher::role_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("main");
    QTest::newRow("plain") << QStringList {"/opt/tavo/tavo"} << false;
    QTest::newRow("switch") << QStringList {"tavo", "--main-process"} << true;
    QTest::newRow("inside a path") << QStringList {"tavo", "/tmp/main-process.txt"} << true;
    QTest::newRow("other case") << QStringList {"tavo", "--MAIN-PROCESS"} << false;
}

void TestLauncher::role()
{
    QFETCH(QStringList, args);
    QFETCH(bool, main);
    QCOMPARE(Launcher::isMainProcess(args), main);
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
    QCOMPARE(Launcher::childArguments(args, session), child);
}

void TestLauncher::bannerLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("banner");
    QTest::newRow("version") << "QtAV 1.13.0(Jan  1 2020, 10:00:00)" << true;
    QTest::newRow("framework") << "Multimedia framework base on Qt and FFmpeg." << true;
    QTest::newRow("licence") << "Distributed under the terms of LGPLv2.1 or later." << true;
    QTest::newRow("copyright") << "Copyright (C) 2012-2019 Some Body <some@body.example>" << true;
    QTest::newRow("donate") << "Donate: https://example.org/donate" << true;
    QTest::newRow("source") << "Source: https://example.org/src" << true;
    QTest::newRow("home") << "Home page: http://example.org" << true;
    QTest::newRow("capi") << "capi::version: 1.0.3" << true;
    QTest::newRow("ordinary") << "MainWindow: appInitAPI finished" << false;
}

void TestLauncher::bannerLines()
{
    QFETCH(QString, line);
    QFETCH(bool, banner);
    QCOMPARE(ChildOutputFilter::isBannerLine(line), banner);
}

void TestLauncher::filterKeepsPartialLines()
{
    ChildOutputFilter f;
    QCOMPARE(f.filter("QtAV 1.2.3(x)\nkept\npar"), QString("kept\n"));
    QCOMPARE(f.filter("tial\n"), QString("partial\n"));
    QCOMPARE(f.filter("capi::version: 1"), QString());
    QCOMPARE(f.filter(".2.3\nlast"), QString());
    QCOMPARE(f.flush(), QString("last"));
}

void TestLauncher::relaysAndEndsWithChildCode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("normal") << QStringList {"tavo"} << 0;
    QTest::newRow("exit 3") << QStringList {"tavo", "--exit=3"} << 3;
    QTest::newRow("crash") << QStringList {"tavo", "--crash"} << 1;
}

void TestLauncher::relaysAndEndsWithChildCode()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    FILE *out = tmpfile();
    FILE *err = tmpfile();
    Launcher launcher(QStringLiteral(FAKE_MAIN), args);
    launcher.setOutputStreams(out, err);
    QSignalSpy finished(&launcher, &Launcher::finished);
    if (code != 0)
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^Tavo process finished"));
    launcher.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toInt(), code);
    if (code == 1)
        return; // killed before it printed
    const QString appDir = QCoreApplication::applicationDirPath();
    const QByteArray stdOut = readAll(out);
    QVERIFY(stdOut.contains("args=" + args.mid(1).join('|').toUtf8() + (args.size() > 1 ? "|" : "")
                            + "--main-process|\n"));
    QVERIFY(stdOut.contains("lib=" + appDir.toUtf8() + "/lib\n"));
    QVERIFY(stdOut.contains("plugins=" + appDir.toUtf8() + "/plugins\n"));
    QVERIFY(!stdOut.contains("QtAV"));
    QVERIFY(stdOut.contains("kept line\n"));
    QVERIFY(stdOut.contains("split line\n"));
    QVERIFY(stdOut.endsWith("no newline at the end"));
    QCOMPARE(readAll(err), QByteArray("error line\n"));
    fclose(out);
    fclose(err);
}

void TestLauncher::missingProgramFails()
{
    Launcher launcher("/nonexistent/tavo", {"tavo"});
    QSignalSpy finished(&launcher, &Launcher::finished);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be started"));
    launcher.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toInt(), 1);
}

void TestLauncher::legacyMenuEntry()
{
    QTemporaryDir dir;
    QFile old(dir.filePath("tavo.desktop"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[Desktop Entry]\n");
    old.close();
    Launcher::renameLegacyMenuEntry(dir.path());
    QVERIFY(!QFile::exists(dir.filePath("tavo.desktop")));
    QVERIFY(QFile::exists(dir.filePath("tavo_app.desktop")));
    Launcher::renameLegacyMenuEntry(dir.path()); // nothing to do
    QVERIFY(QFile::exists(dir.filePath("tavo_app.desktop")));
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
