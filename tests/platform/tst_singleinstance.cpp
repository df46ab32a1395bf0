#include "platform/singleinstance/singleinstance.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void firstIsPrimarySecondSends_data();
    void firstIsPrimarySecondSends();
    void socketIsPrivate();
    void secondaryTakesOverWhenPrimaryGoes();
    void runningSecondaryTakesOverOnceFree();
    void noPrimaryMeansNoDelivery();
};

void TestSingleInstance::firstIsPrimarySecondSends_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("raise") << QByteArray("raise");
    QTest::newRow("quit") << QByteArray("quit");
    QTest::newRow("uninstall") << QByteArray("uninstall");
    QTest::newRow("empty") << QByteArray();
}

void TestSingleInstance::firstIsPrimarySecondSends()
{
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    SingleInstance primary("tavo", dir.path());
    SingleInstance secondary("tavo", dir.path());
    QVERIFY(primary.isPrimary());
    QVERIFY(secondary.isSecondary());

    QSignalSpy started(&primary, &SingleInstance::instanceStarted);
    QSignalSpy received(&primary, &SingleInstance::receivedMessage);
    QVERIFY(secondary.sendMessage(message, 1000));
    QVERIFY(received.wait(2000));
    QCOMPARE(started.count(), 1);
    QCOMPARE(received.first().at(0).toUInt(), quint32(QCoreApplication::applicationPid()));
    QCOMPARE(received.first().at(1).toByteArray(), message);
    // The primary does not send to itself.
    QVERIFY(!primary.sendMessage("raise", 100));
}

void TestSingleInstance::socketIsPrivate()
{
    QTemporaryDir dir;
    SingleInstance primary("tavo", dir.path());
    const QFileInfo socket(primary.socketPath());
    QVERIFY(socket.exists());
    QCOMPARE(socket.permissions()
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

void TestSingleInstance::secondaryTakesOverWhenPrimaryGoes()
{
    QTemporaryDir dir;
    auto primary = std::make_unique<SingleInstance>("tavo", dir.path());
    SingleInstance next("tavo", dir.path());
    QVERIFY(next.isSecondary());
    QVERIFY(!next.becomePrimary(50)); // still held
    primary.reset();
    QVERIFY(next.becomePrimary(1000));
    SingleInstance third("tavo", dir.path());
    QVERIFY(third.isSecondary());
    QSignalSpy received(&next, &SingleInstance::receivedMessage);
    QVERIFY(third.sendMessage("raise", 1000));
    QVERIFY(received.wait(2000));
}

// A restart that runs while the old process still holds the group takes it
// once that one has gone, and from then on gets the messages.
void TestSingleInstance::runningSecondaryTakesOverOnceFree()
{
    QTemporaryDir dir;
    auto primary = std::make_unique<SingleInstance>("tavo", dir.path());
    SingleInstance restarted("tavo", dir.path());
    QVERIFY(restarted.isSecondary());
    restarted.takeOverWhenFree(20);
    QTest::qWait(200);
    QVERIFY(restarted.isSecondary()); // still held
    QVERIFY(primary->isPrimary());
    primary.reset();
    QTRY_VERIFY_WITH_TIMEOUT(restarted.isPrimary(), 2000);
    SingleInstance later("tavo", dir.path());
    QVERIFY(later.isSecondary());
    QSignalSpy received(&restarted, &SingleInstance::receivedMessage);
    QVERIFY(later.sendMessage("quit", 1000));
    QVERIFY(received.wait(2000));
    QCOMPARE(received.first().at(1).toByteArray(), QByteArray("quit"));
}

void TestSingleInstance::noPrimaryMeansNoDelivery()
{
    QTemporaryDir dir;
    SingleInstance holder("tavo", dir.path());
    SingleInstance other("other", dir.path());
    QVERIFY(other.isPrimary()); // another key is another group
    SingleInstance lonely("tavo", dir.path());
    QFile::remove(holder.socketPath()); // the primary's socket went away
    QVERIFY(!lonely.sendMessage("raise", 100));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
