#include "settings/updatecontroller.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestUpdateController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void queryArgument_data();
    void queryArgument();
    void outcome_data();
    void outcome();
    void missingToolIsAnError();
    void failedUpdateStartKeepsRunning();

private:
    // A maintenance tool that prints version and then the check output.
    void writeTool(const QString &version, const QString &checkOutput);
    QTemporaryDir m_dir;
};

void TestUpdateController::initTestCase()
{
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName("Tavo");
}

void TestUpdateController::writeTool(const QString &version, const QString &checkOutput)
{
    QFile tool(m_dir.filePath("maintenancetool"));
    QVERIFY(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QFile out(m_dir.filePath("check.txt"));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(checkOutput.toUtf8());
    out.close();
    tool.write(
        QStringLiteral(
            "#!/bin/sh\n"
            "echo \"$1\" >> '%1/args.txt'\n"
            "if [ \"$1\" = --version ]; then echo 'IFW Version: %2, Build date: x'; exit 0; fi\n"
            "cat '%1/check.txt'\n")
            .arg(m_dir.path(), version)
            .toUtf8());
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(m_dir.filePath("args.txt"));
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
    const QString line = QStringLiteral("<update name=\"Tavo\" version=\"%1\" size=\"1\"/>\n");
    QTest::newRow("newer") << "4.6.2" << line.arg("0.2.0") << "0.2.0"
                           << "--checkupdates";
    QTest::newRow("old tool") << "4.6.1" << line.arg("0.2.0") << "0.2.0"
                              << "ch";
    QTest::newRow("same") << "4.6.2" << line.arg("0.1.469") << ""
                          << "--checkupdates";
    QTest::newRow("longer number") << "4.6.2" << line.arg("0.1.469.0") << "0.1.469.0"
                                   << "--checkupdates";
    QTest::newRow("not a number") << "4.6.2" << line.arg("abc") << ""
                                  << "--checkupdates";
    QTest::newRow("lower-case product") << "4.6.2"
                                        << "<update name=\"tavo\" version=\"9.0\"/>"
                                        << ""
                                        << "--checkupdates";
    QTest::newRow("first line counts") << "4.6.2" << line.arg("0.1.1") + line.arg("9.0.0") << ""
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
    writeTool(version, check);
    UpdateController controller;
    controller.setToolFolder(m_dir.path());
    QSignalSpy foundSpy(&controller, &UpdateController::updateFound);
    QSignalSpy notFound(&controller, &UpdateController::updateNotFound);
    QSignalSpy error(&controller, &UpdateController::checkUpdateError);
    controller.checkUpdate();
    QVERIFY(controller.isCheckRunning());
    QTRY_COMPARE_WITH_TIMEOUT(foundSpy.count() + notFound.count(), 1, 5000);
    QVERIFY(!controller.isCheckRunning());
    QCOMPARE(error.count(), 0);
    if (found.isEmpty())
        QCOMPARE(notFound.count(), 1);
    else
        QCOMPARE(foundSpy.first().first().value<QVersionNumber>(),
                 QVersionNumber::fromString(found));
    QFile args(m_dir.filePath("args.txt"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(args.readAll()), "--version\n" + argument + "\n");
}

void TestUpdateController::missingToolIsAnError()
{
    QTemporaryDir empty;
    UpdateController controller;
    controller.setToolFolder(empty.path());
    QSignalSpy error(&controller, &UpdateController::checkUpdateError);
    QSignalSpy notFound(&controller, &UpdateController::updateNotFound);
    controller.checkUpdate();
    QVERIFY(error.wait(5000));
    QVERIFY(error.first().first().toString().startsWith("check maintenance version error: "));
    QTest::qWait(100);
    QCOMPARE(notFound.count(), 0);
    QVERIFY(!controller.isCheckRunning());
}

void TestUpdateController::failedUpdateStartKeepsRunning()
{
    QSettings().setValue("updateFailed", true);
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_STYLE_OVERRIDE", "fusion");
    // No update program lies beside the test program.
    QVERIFY(!UpdateController::startUpdate());
    QVERIFY(!qEnvironmentVariableIsSet("QT_FONT_DPI"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE"));
    QVERIFY(!QSettings().contains("updateFailed"));
}

QTEST_GUILESS_MAIN(TestUpdateController)
#include "tst_updatecontroller.moc"
