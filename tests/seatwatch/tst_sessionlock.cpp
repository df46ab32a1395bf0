// The lock of the user's session as logind tells it on the system bus: a
// stand-in for logind's session object on a private bus, its "LockedHint"
// and its "Lock" and "Unlock" signals.
#include "privatebus.h"
#include "sessionlock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <memory>

#include <poll.h>

#include <systemd/sd-bus.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1/session/c2");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Session");

// logind's session object, served from a thread of its own: the helper's
// calls block the test's thread.
class FakeSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)

public:
    bool lockedHint() const { return m_hint; }
    bool m_hint = false;
};

// Waits until the lock has taken a signal that may change its state.
bool takeSignal(SessionLock &lock)
{
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        pollfd fd {lock.fd(), POLLIN, 0};
        if (::poll(&fd, 1, int(deadline.remainingTime())) == 1 && lock.process())
            return true;
    }
    return false;
}

} // namespace

class TestSessionLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsTheSession();
    void noLogindMeansUnlocked();

private:
    void emitSignal(const QString &interface, const QString &name,
                    const QVariantList &arguments = {});
    std::unique_ptr<SessionLock> openLock();

    PrivateBus m_bus;
    QThread m_thread;
    FakeSession *m_session = nullptr;
};

void TestSessionLock::initTestCase()
{
    QVERIFY(m_bus.launch());
    QDBusConnection connection = QDBusConnection::connectToBus(m_bus.address(), "fake-logind");
    QVERIFY(connection.isConnected());
    m_thread.start();
    m_session = new FakeSession;
    m_session->moveToThread(&m_thread);
    QVERIFY(connection.registerObject(kPath, m_session, QDBusConnection::ExportAllProperties));
    QVERIFY(connection.registerService(kService));
}

void TestSessionLock::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus("fake-logind");
    m_session->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

void TestSessionLock::emitSignal(const QString &interface, const QString &name,
                                 const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(kPath, interface, name);
    message.setArguments(arguments);
    QVERIFY(QDBusConnection(QStringLiteral("fake-logind")).send(message));
}

std::unique_ptr<SessionLock> TestSessionLock::openLock()
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address().toUtf8());
    return SessionLock::onSystemBus();
}

void TestSessionLock::followsTheSession()
{
    m_session->m_hint = true; // locked before the helper came
    std::unique_ptr<SessionLock> lock = openLock();
    QVERIFY(lock);
    QVERIFY(lock->locked("c2"));
    m_session->m_hint = false;

    emitSignal(kInterface, "Unlock");
    QVERIFY(takeSignal(*lock));
    QVERIFY(!lock->locked("c2"));

    // logind asks the lock screen to lock: paused at once, before the
    // screen has set its hint.
    emitSignal(kInterface, "Lock");
    QVERIFY(takeSignal(*lock));
    QVERIFY(lock->locked("c2"));

    emitSignal("org.freedesktop.DBus.Properties", "PropertiesChanged",
               {kInterface, QVariantMap {{"LockedHint", false}}, QStringList()});
    QVERIFY(takeSignal(*lock));
    QVERIFY(!lock->locked("c2"));

    // An invalidated hint is read again.
    m_session->m_hint = true;
    emitSignal("org.freedesktop.DBus.Properties", "PropertiesChanged",
               {kInterface, QVariantMap(), QStringList {"LockedHint"}});
    QVERIFY(takeSignal(*lock));
    QVERIFY(lock->locked("c2"));
    m_session->m_hint = false;

    // Another session is not this one's signals.
    QVERIFY(!lock->locked("c7"));
    emitSignal(kInterface, "Lock");
    pollfd fd {lock->fd(), POLLIN, 0};
    ::poll(&fd, 1, 500);
    lock->process();
    QVERIFY(!lock->locked("c7"));
}

void TestSessionLock::noLogindMeansUnlocked()
{
    std::unique_ptr<SessionLock> lock = openLock();
    QVERIFY(lock);
    QVERIFY(!lock->locked("c9")); // no such object
    QVERIFY(!lock->locked(""));
}

QTEST_GUILESS_MAIN(TestSessionLock)
#include "tst_sessionlock.moc"
