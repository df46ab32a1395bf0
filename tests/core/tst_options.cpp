#include "core/options.h"

#include "api/accesstokenstore.h"
#include "core/globals.h"
#include "entities/user.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void hubGivesTheStoredToken();
    void timezoneOffset();
    void companyUpdatedSignalsOnlyWhenItGrows_data();
    void companyUpdatedSignalsOnlyWhenItGrows();
};

void TestOptions::defaults()
{
    User user;
    Options options(&user);
    QCOMPARE(options.accessToken(), QString());
    QCOMPARE(Options(&user, QStringLiteral("given")).accessToken(), QStringLiteral("given"));
    QCOMPARE(&options.currentUser(), &user);
    QCOMPARE(options.currentUser().id(), -1);
    QCOMPARE(options.screensInterval(), 60);
    QCOMPARE(options.screensQuality(), 480);
    QCOMPARE(options.timezoneOffset(), 0);
    QCOMPARE(options.timezoneOffsetSeconds(), 0);
    QCOMPARE(options.serverTimeDifference(), 0);
    QCOMPARE(options.companyUpdated(), quint64(0));
    QCOMPARE(options.companyId(), QString());
}

// The first use of the options may come from anywhere, a paint or a reply
// among them: it runs no event loop (the secret store's answer comes through
// one). Start-up reads the token, before any window.
void TestOptions::hubGivesTheStoredToken()
{
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName("Tavo");
    saveAccessToken("stored-token");
    bool ranInside = false;
    QTimer::singleShot(0, this, [&] { ranInside = true; });
    Options *options = Globals::instance().options();
    QVERIFY(!ranInside);
    QCOMPARE(options->accessToken(), QString());
    Globals::instance().loadStoredToken();
    QCOMPARE(Globals::instance().options(), options);
    QCOMPARE(options->accessToken(), QStringLiteral("stored-token"));
    QTRY_VERIFY(ranInside);
}

void TestOptions::timezoneOffset()
{
    User user;
    Options options(&user);
    options.setTimezoneOffset(-180);
    QCOMPARE(options.timezoneOffset(), -180);
    QCOMPARE(options.timezoneOffsetSeconds(), -10800);
}

void TestOptions::companyUpdatedSignalsOnlyWhenItGrows_data()
{
    QTest::addColumn<QList<quint64>>("stamps");
    QTest::addColumn<int>("expected");
    QTest::addColumn<quint64>("kept");
    QTest::newRow("5, 5") << QList<quint64> {5, 5} << 1 << quint64(5);
    QTest::newRow("5, 3") << QList<quint64> {5, 3} << 1 << quint64(5);
    QTest::newRow("5, 6") << QList<quint64> {5, 6} << 2 << quint64(6);
    QTest::newRow("0") << QList<quint64> {0} << 0 << quint64(0);
    QTest::newRow("above 2^63") << QList<quint64> {1, quint64(1) << 63} << 2 << (quint64(1) << 63);
}

void TestOptions::companyUpdatedSignalsOnlyWhenItGrows()
{
    QFETCH(QList<quint64>, stamps);
    QFETCH(int, expected);
    QFETCH(quint64, kept);
    User user;
    Options options(&user);
    QSignalSpy spy(&options, &Options::companyHasToBeUpdated);
    for (quint64 stamp : stamps)
        options.setCompanyUpdated(stamp);
    QCOMPARE(spy.count(), expected);
    QCOMPARE(options.companyUpdated(), kept);
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
