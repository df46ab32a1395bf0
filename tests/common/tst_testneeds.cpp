// A test program that cannot get the display it needs skips on a developer's
// machine and fails under CI. Runs the two-screen test program on the
// offscreen platform, which has one screen.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class TestTestNeeds : public QObject
{
    Q_OBJECT

private slots:
    void missingDisplay_data();
    void missingDisplay();
};

void TestTestNeeds::missingDisplay_data()
{
    QTest::addColumn<bool>("ci");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QByteArray>("says");
    QTest::newRow("developer")
        << false << true
        << QByteArray(
               "SKIP   : TestScreenHelpers::initTestCase() needs the two-screen test display");
    QTest::newRow("CI") << true << false
                        << QByteArray("FAIL!  : TestScreenHelpers::initTestCase() needs the "
                                      "two-screen test display, which is missing");
}

void TestTestNeeds::missingDisplay()
{
    QFETCH(bool, ci);
    QFETCH(bool, passes);
    QFETCH(QByteArray, says);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("TAVO_TEST_DUAL_DISPLAY"));
    env.remove(QStringLiteral("CI"));
    if (ci)
        env.insert(QStringLiteral("CI"), QStringLiteral("1"));
    QProcess test;
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.start(QStringLiteral(SCREEN_HELPERS_TEST), QStringList());
    QVERIFY(test.waitForFinished(60000));
    const QByteArray output = test.readAll();
    QVERIFY2(output.contains(says), output.constData());
    QCOMPARE(test.exitStatus(), QProcess::NormalExit);
    QCOMPARE(test.exitCode() == 0, passes);
}

QTEST_GUILESS_MAIN(TestTestNeeds)
#include "tst_testneeds.moc"
