// Links and files opened in the desktop's handler: mail links keep their
// addresses and subject only, and the opener gets the environment the user
// had, not the one of the bundled libraries.
#include "core/desktopopener.h"
#include "core/userenvironment.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class TestDesktopOpener : public QObject
{
    Q_OBJECT

private slots:
    void mailLinks_data();
    void mailLinks();
    void userEnvironmentComesBack();
    void openerGetsUsersEnvironment();
};

void TestDesktopOpener::mailLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");

    QTest::newRow("address") << "mailto:ada@example.test"
                             << "mailto:ada@example.test";
    QTest::newRow("subject") << "mailto:ada@example.test?subject=Hello%20there"
                             << "mailto:ada@example.test?subject=Hello%20there";
    QTest::newRow("attachment") << "mailto:ada@example.test?attach=/etc/passwd"
                                << "mailto:ada@example.test";
    QTest::newRow("attachment after the subject")
        << "mailto:ada@example.test?subject=Hi&attach=%2Fetc%2Fpasswd&Attachment=~/.ssh/id_rsa"
        << "mailto:ada@example.test?subject=Hi";
    QTest::newRow("body, copies and headers")
        << "mailto:ada@example.test?cc=eve@example.test&bcc=eve@example.test&body=x"
           "&In-Reply-To=%3Cx%3E&X-Mailer=y"
        << "mailto:ada@example.test";
    QTest::newRow("field name in capitals")
        << "mailto:ada@example.test?ATTACH=/etc/passwd&SUBJECT=a"
        << "mailto:ada@example.test?subject=a";
    QTest::newRow("a field hidden in the subject")
        << "mailto:ada@example.test?subject=a%26attach%3D/etc/passwd"
        << "mailto:ada@example.test?subject=a%26attach%3D%2Fetc%2Fpasswd";
    QTest::newRow("two addresses") << "mailto:ada@example.test,bob@example.test?body=x"
                                   << "mailto:ada@example.test,bob@example.test";
    QTest::newRow("scheme in capitals") << "MAILTO:ada@example.test?attach=/etc/passwd"
                                        << "mailto:ada@example.test";
    QTest::newRow("web link as it is") << "https://example.test/a?attach=1"
                                       << "https://example.test/a?attach=1";
}

void TestDesktopOpener::mailLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QCOMPARE(QString::fromLatin1(mailSafeUrl(QUrl(link)).toEncoded()), opened);
}

// What the launcher and the main process set, undone; what the user had
// comes back, also through a second start of the launcher.
void TestDesktopOpener::userEnvironmentComesBack()
{
    qputenv("LD_LIBRARY_PATH", "/the/users/lib");
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    const QProcessEnvironment user = userEnvironment();
    overrideUserVariable("LD_LIBRARY_PATH", "/opt/tavo/lib");
    overrideUserVariable("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/tavo/plugins");
    QCOMPARE(qgetenv("LD_LIBRARY_PATH"), QByteArray("/opt/tavo/lib"));
    overrideUserVariable("LD_LIBRARY_PATH", "/opt/tavo/lib");
    QCOMPARE(qgetenv("TAVO_USER_ENV_LD_LIBRARY_PATH"), QByteArray("/the/users/lib"));
    QCOMPARE(userEnvironment().toStringList(), user.toStringList());

    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    qunsetenv("QT_STYLE_OVERRIDE");
    overrideUserVariable("QT_XCB_GL_INTEGRATION", "none");
    overrideUserVariable("QT_STYLE_OVERRIDE", "fusion");
    QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("none"));
    const QProcessEnvironment own = userEnvironment();
    QCOMPARE(own.value("QT_XCB_GL_INTEGRATION"), QStringLiteral("xcb_egl"));
    QVERIFY(!own.contains("QT_STYLE_OVERRIDE"));
    QVERIFY(!own.contains("TAVO_SET_ENV"));
    QVERIFY(!own.contains("TAVO_USER_ENV_QT_XCB_GL_INTEGRATION"));
}

void TestDesktopOpener::openerGetsUsersEnvironment()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString opener = folder.filePath("opener");
    const QString out = folder.filePath("out");
    QFile script(opener);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n{ printf '%s\\n' \"$@\" ---; env; } >\"$0.tmp\" && mv \"$0.tmp\" \""
                 + QFile::encodeName(out) + "\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    overrideUserVariable("QT_QPA_PLATFORM_PLUGIN_PATH", "/opt/tavo/plugins");
    // Installed as the desktop services' handler, as the program does.
    DesktopOpener desktop(opener);
    desktop.install();
    QVERIFY(openInDesktop(QUrl("mailto:ada@example.test?subject=Hi&attach=/etc/passwd")));
    QTRY_VERIFY(QFile::exists(out));
    QFile result(out);
    QVERIFY(result.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(result.readAll()).split('\n');
    const int end = lines.indexOf("---");
    QCOMPARE(lines.mid(0, end), QStringList {"mailto:ada@example.test?subject=Hi"});
    QCOMPARE(lines.filter("QT_QPA_PLATFORM_PLUGIN_PATH=").size(), 0);
    QCOMPARE(lines.filter("TAVO_SET_ENV=").size(), 0);
    QVERIFY(lines.contains("HOME=" + qEnvironmentVariable("HOME")));
}

QTEST_MAIN(TestDesktopOpener)
#include "tst_desktopopener.moc"
