// The built plug-in as tavo sees it: loaded with QPluginLoader, cast to its
// interface, driven against fake screen-cast services on a private bus.

#include "fakemutter.h"
#include "fakeportal.h"
#include "logcapture.h"
#include "privatebus.h"
#include "tavopipewireinterface.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QPointer>
#include <QtTest>

namespace {
const QString pluginPath = QStringLiteral(TAVO_BINARY_DIR "/lib/libtavopipewire.so");

bool yes()
{
    return true;
}
bool no()
{
    return false;
}
} // namespace

class TestPipewirePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void metadataWithoutLoading();
    void oneInstance();
    void castByName_data();
    void castByName();
    void foreignObjects();
    void failedScreenshot_data();
    void failedScreenshot();
    void liveDeviceBeforeFrames();
    void liveDeviceOfCancelledSession();

private:
    TavoPipewireInterface *m_interface = nullptr;
    QObject *m_root = nullptr;
    FakePortal m_portal;
    FakeMutter m_mutter;
};

void TestPipewirePlugin::initTestCase()
{
    // QtDBus holds back the session bus's messages until the main thread's
    // event loop has run once, as it has in tavo long before a screenshot:
    // let it run before the first blocking screenshot.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QCoreApplication::processEvents();
    QVERIFY(QFile::exists(pluginPath));
    QPluginLoader loader(pluginPath);
    m_root = loader.instance();
    QVERIFY2(m_root, qPrintable(loader.errorString()));
    m_interface = qobject_cast<TavoPipewireInterface *>(m_root);
    QVERIFY(m_interface);
}

void TestPipewirePlugin::metadataWithoutLoading()
{
    // A copy that nothing has loaded yet.
    QTemporaryDir dir;
    const QString copy = dir.filePath("libtavopipewire.so");
    QVERIFY(QFile::copy(pluginPath, copy));
    QPluginLoader loader(copy);
    const QJsonObject meta = loader.metaData();
    QCOMPARE(meta.value("IID").toString(), QString("com.tavo.pipewireinterface"));
    QCOMPARE(meta.value("className").toString(), QString("tavopipewire"));
    QCOMPARE(meta.value("MetaData").toObject(), QJsonObject({{"Keys", QJsonArray()}}));
    QVERIFY(!loader.isLoaded());
}

void TestPipewirePlugin::oneInstance()
{
    QPluginLoader loader(pluginPath);
    QObject *root = loader.instance();
    QCOMPARE(root, m_root);
    QCOMPARE(loader.instance(), root);

    // The exported entry itself: the same object until it is deleted, then a
    // new one.
    QLibrary library(pluginPath);
    using Instance = QObject *(*)();
    const auto instance = reinterpret_cast<Instance>(library.resolve("qt_plugin_instance"));
    QVERIFY(instance);
    QCOMPARE(instance(), root);
    LogCapture log;
    delete root;
    QVERIFY(log.contains("tavopipewire unload"));
    QObject *again = instance();
    QVERIFY(log.contains("tavopipewire pluginload"));
    QVERIFY(again);
    QCOMPARE(instance(), again);

    m_root = again;
    m_interface = qobject_cast<TavoPipewireInterface *>(m_root);
    QVERIFY(m_interface);
}

void TestPipewirePlugin::castByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer");

    QTest::newRow("class") << "tavopipewire"
                           << "object";
    QTest::newRow("interface") << "TavoPipewireInterface"
                               << "interface";
    QTest::newRow("iid") << "com.tavo.pipewireinterface"
                         << "interface";
    QTest::newRow("base") << "QObject"
                          << "object";
    QTest::newRow("other") << "QWidget"
                           << "null";
}

void TestPipewirePlugin::castByName()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QVERIFY(m_root);
    void *cast = m_root->qt_metacast(name.toLatin1().constData());
    const QMap<QString, void *> answers {
        {"object", m_root}, {"interface", m_interface}, {"null", nullptr}};
    QCOMPARE(cast, answers.value(answer));
}

void TestPipewirePlugin::foreignObjects()
{
    QVERIFY(m_interface);
    QObject other;
    QPointer<QObject> guard(&other);
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    const qint64 key = pixmap.cacheKey();
    QVERIFY(!m_interface->grabPixmap(&other, pixmap, QRect(0, 0, 2, 2)));
    QVERIFY(!m_interface->grabPixmap(nullptr, pixmap, QRect(0, 0, 2, 2)));
    QCOMPARE(pixmap.cacheKey(), key);
    m_interface->destroyPipewire(&other);
    m_interface->destroyPipewire(nullptr);
    QVERIFY(guard);
}

void TestPipewirePlugin::failedScreenshot_data()
{
    QTest::addColumn<bool>("gnome");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("selectErrors");
    QTest::addColumn<bool>("serviceRuns");
    QTest::addColumn<QStringList>("calls");

    const QString create = "CreateSession";
    const QString select = "SelectSources";
    const QString start = "Start";
    QTest::newRow("portal dialog cancelled")
        << false << start << 0 << true << QStringList {create, select, start, "Close"};
    QTest::newRow("portal sources refused")
        << false << select << 0 << true << QStringList {create, select, "Close"};
    QStringList tenTimes {create};
    for (int i = 0; i < 10; ++i)
        tenTimes << select;
    QTest::newRow("portal SelectSources errors ten times")
        << false << QString() << 10 << true << (tenTimes << "Close");
    QTest::newRow("no portal") << false << "" << 0 << false << QStringList();
    QTest::newRow("Mutter session refused") << true << create << 0 << true << QStringList {create};
    QTest::newRow("Mutter start refused")
        << true << start << 0 << true << QStringList {create, "RecordArea", start, "Stop"};
    QTest::newRow("no Mutter") << true << "" << 0 << false << QStringList();
}

void TestPipewirePlugin::failedScreenshot()
{
    QFETCH(bool, gnome);
    QFETCH(QString, refused);
    QFETCH(int, selectErrors);
    QFETCH(bool, serviceRuns);
    QFETCH(QStringList, calls);
    QVERIFY(m_interface);
    FakePortal::Script portal;
    portal.responseCodes.insert(refused, 1);
    portal.selectSourcesErrors = selectErrors;
    m_portal.setScript(portal);
    m_portal.clearCalls();
    FakeMutter::Script mutter;
    mutter.failing = QStringList {refused};
    m_mutter.setScript(mutter);
    m_mutter.clearCalls();
    FakeBusService &service = gnome ? static_cast<FakeBusService &>(m_mutter) : m_portal;
    if (serviceRuns)
        QVERIFY(service.start());
    else
        service.stop();

    QElapsedTimer clock;
    clock.start();
    const QPixmap shot = m_interface->screenshot(gnome ? yes : no, no);
    QVERIFY(shot.isNull());
    QVERIFY(clock.elapsed() < 10000);
    if (serviceRuns) {
        // Close is sent without waiting for its answer, on a connection of
        // its own: nothing orders it against a call of this test.
        QTRY_COMPARE(members(gnome ? m_mutter.calls() : m_portal.calls()), calls);
    }
    service.stop();
}

void TestPipewirePlugin::liveDeviceBeforeFrames()
{
    // The user has not answered the dialog yet: grabs succeed and leave the
    // picture alone.
    QVERIFY(m_interface);
    FakePortal::Script script;
    script.silent = QStringList {"Start"};
    m_portal.setScript(script);
    m_portal.clearCalls();
    QVERIFY(m_portal.start());

    QObject owner;
    QPointer<QObject> device = m_interface->video(25, no, no, &owner);
    QVERIFY(device);
    QCOMPARE(device->parent(), &owner);
    QTRY_COMPARE(m_portal.calls("Start").size(), 1);
    QPixmap pixmap;
    QVERIFY(m_interface->grabPixmap(device, pixmap, QRect(0, 0, 100, 100)));
    QVERIFY(pixmap.isNull());
    m_interface->destroyPipewire(device);
    QVERIFY(!device);
    QTRY_COMPARE(m_portal.calls("Close").size(), 1);
    m_portal.stop();
}

void TestPipewirePlugin::liveDeviceOfCancelledSession()
{
    QVERIFY(m_interface);
    FakePortal::Script script;
    script.responseCodes.insert("Start", 1);
    m_portal.setScript(script);
    m_portal.clearCalls();
    QVERIFY(m_portal.start());

    QObject owner;
    QPointer<QObject> device = m_interface->video(25, no, no, &owner);
    QVERIFY(device);
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::green);
    const qint64 key = pixmap.cacheKey();
    QTRY_VERIFY(!m_interface->grabPixmap(device, pixmap, QRect(0, 0, 8, 8)));
    QCOMPARE(pixmap.cacheKey(), key);
    m_interface->destroyPipewire(device);
    QVERIFY(!device);
    QTRY_COMPARE(m_portal.calls("Close").size(), 1);
    m_portal.stop();
}

int main(int argc, char **argv)
{
    PrivateBus bus;
    if (!bus.start()) {
        qCritical("Cannot start a private D-Bus daemon");
        return 1;
    }
    QGuiApplication app(argc, argv);
    TestPipewirePlugin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pipewireplugin.moc"
