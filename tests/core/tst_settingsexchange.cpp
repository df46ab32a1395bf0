#include "api/putsettingsapi.h"
#include "core/globalhotkey.h"
#include "core/settings.h"
#include "servicecall.h"
#include "settingsfixture.h"

#include <QSettings>
#include <QTest>

using namespace servicecall;

namespace {

const Settings::Defaults kMetrics {12, 96};

const QStringList kUploadKeys {"showMainWindowSequence",
                               "captureFrameKeySequence",
                               "videoRecordKeySequence",
                               "startStopKeySequence",
                               "windowWithChatKeySequence",
                               "sendCommentKeySequence",
                               "showChannelsArchive",
                               "rectangleColor",
                               "rectangleWidth",
                               "arrowColor",
                               "arrowLineWidth",
                               "lineColor",
                               "lineWidth",
                               "polyLineColor",
                               "polyLineWidth",
                               "textColor",
                               "textSize",
                               "autoselectPainterTool",
                               "autoselectPainterToolEnabled",
                               "showFloatingPanel",
                               "showTimeTrackingElements"};

QJsonArray uploads(FakeService &service)
{
    QJsonArray puts;
    for (const QJsonValue &request : service.requests())
        if (request.toObject().value("path") == "/settings-global/update")
            puts.append(request);
    return puts;
}

// The uploaded list as key -> value, and the keys in order.
QJsonObject merged(const QJsonArray &list, QStringList *keys = nullptr)
{
    QJsonObject all;
    for (const QJsonValue &entry : list) {
        const QJsonObject object = entry.toObject();
        if (keys)
            *keys += object.keys();
        for (auto it = object.begin(); it != object.end(); ++it)
            all.insert(it.key(), it.value());
    }
    return all;
}

QVariant drawerValue(const QString &key)
{
    QSettings store;
    return store.value("AppSettings/DrawerSettings/" + key);
}

} // namespace

// The client settings travelling to the service and back: the upload through
// PutSettingsAPI and the merge of the start-up data's copy.
class TestSettingsExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { fixture.destroy(); }
    void uploadDocument();
    void changeWhileInFlightFollows();
    void uploadComesBackMerged();
    void findClientSetting_data();
    void findClientSetting();
    void importTable_data();
    void importTable();
    void importOnlyHintFlag();
    void emptyListChangesNothing();
    void importedSequenceHeldElsewhere();
    void importWhileUploadingSendsNothing();

private:
    // A Settings object whose uploads go to the fake service.
    Settings *create();

    FakeService m_service;
    SettingsFixture fixture;
};

void TestSettingsExchange::initTestCase()
{
    SettingsFixture::setIdentity();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestSettingsExchange::init()
{
    fixture.reset();
    QVERIFY(m_service.clearRequests());
}

Settings *TestSettingsExchange::create()
{
    Settings *s = fixture.create(kMetrics);
    s->setUploaderFactory([](Settings *settings) {
        return std::unique_ptr<SettingsUploader>(new PutSettingsAPI(settings, settings));
    });
    return s;
}

void TestSettingsExchange::uploadDocument()
{
    Settings *s = create();
    s->setSendCommentKeySequence(QKeySequence()); // before uploading is enabled
    s->setUploadEnabled(true);
    auto *api = s->findChild<PutSettingsAPI *>();
    QVERIFY(api);
    Outcome outcome(api);
    s->setRectangleColor(QColor(255, 128, 0, 100)); // alpha is dropped
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);

    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QStringLiteral("PUT"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/settings-global/update"));
    QCOMPARE(FakeService::header(request, "Content-Type"), QByteArray("application/json"));
    const QByteArray body = request.value("body").toString().toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    QCOMPARE(body, document.toJson(QJsonDocument::Compact)); // compact
    QCOMPARE(document.object().keys(), QStringList {"client_settings"});
    const QJsonArray list = document.object().value("client_settings").toArray();
    QCOMPARE(list.size(), 21);
    QStringList keys;
    const QJsonObject values = merged(list, &keys);
    QCOMPARE(keys, kUploadKeys); // one key per object, in table order

    QCOMPARE(values.value("rectangleColor"), QJsonValue(255 * 65536 + 128 * 256));
    QCOMPARE(values.value("arrowColor"), QJsonValue(0xFF0000)); // defaults are sent too
    QCOMPARE(values.value("rectangleWidth"), QJsonValue(12));
    QCOMPARE(values.value("sendCommentKeySequence"), QJsonValue(""));
    QCOMPARE(values.value("captureFrameKeySequence"), QJsonValue("Alt+1"));
    QCOMPARE(values.value("videoRecordKeySequence"), QJsonValue("Ctrl+Shift+`"));
    QCOMPARE(values.value("showChannelsArchive"), QJsonValue(true));
    QCOMPARE(values.value("autoselectPainterTool"), QJsonValue(0));
    QCOMPARE(values.value("autoselectPainterToolEnabled"), QJsonValue(false));
}

void TestSettingsExchange::changeWhileInFlightFollows()
{
    // The first call is held for a moment; the changes made meanwhile go in
    // one call after it, with the values of the last change.
    QVERIFY(m_service.script(QJsonObject {
        {"path", "/settings-global/update"}, {"json", QJsonObject()}, {"delayMs", 400}}));
    Settings *s = create();
    s->setUploadEnabled(true);
    Outcome outcome(s->findChild<PutSettingsAPI *>());
    s->setTextColor(QColor(0x01, 0x02, 0x03));
    s->setTextColor(QColor(0x04, 0x05, 0x06));
    s->setTextColor(QColor(0x07, 0x08, 0x09));
    QVERIFY(outcome.wait(2));
    const QJsonArray sent = uploads(m_service);
    QCOMPARE(sent.size(), 2);
    const auto textColor = [](const QJsonValue &request) {
        return merged(jsonBody(request.toObject()).value("client_settings").toArray())
            .value("textColor");
    };
    QCOMPARE(textColor(sent.at(0)), QJsonValue(0x010203));
    QCOMPARE(textColor(sent.at(1)), QJsonValue(0x070809));
    QTest::qWait(300);
    QCOMPARE(uploads(m_service).size(), 2);
}

void TestSettingsExchange::uploadComesBackMerged()
{
    // What one computer uploads, the next start-up brings to another.
    Settings *s = create();
    s->setUploadEnabled(true);
    Outcome outcome(s->findChild<PutSettingsAPI *>());
    s->setArrowLineWidth(9);
    QVERIFY(outcome.wait());
    const QJsonArray kept
        = m_service.data().value("account").toObject().value("clientSettings").toArray();
    fixture.reset();
    Settings *other = create();
    QCOMPARE(other->arrowLineWidth(), 12);
    other->applyServerSettings(kept);
    QCOMPARE(other->arrowLineWidth(), 9);
    QCOMPARE(other->rectangleColor(), QColor(Qt::red));
}

void TestSettingsExchange::findClientSetting_data()
{
    QTest::addColumn<QJsonArray>("list");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("empty list") << QJsonArray() << QVariant();
    QTest::newRow("no object has it") << QJsonArray {QJsonObject {{"other", 1}}} << QVariant();
    QTest::newRow("the first object that has it")
        << QJsonArray {QJsonObject {{"other", 1}}, QJsonObject {{"textSize", 14}},
                       QJsonObject {{"textSize", 20}}}
        << QVariant(14.0);
    QTest::newRow("elements that are no objects")
        << QJsonArray {5, "textSize", QJsonArray {QJsonObject {{"textSize", 1}}},
                       QJsonObject {{"textSize", "16"}}}
        << QVariant("16");
    QTest::newRow("null is a value")
        << QJsonArray {QJsonObject {{"textSize", QJsonValue()}}} << QVariant::fromValue(nullptr);
}

void TestSettingsExchange::findClientSetting()
{
    QFETCH(QJsonArray, list);
    QFETCH(QVariant, value);
    QCOMPARE(Settings::findClientSetting(list, "textSize"), value);
}

void TestSettingsExchange::importTable_data()
{
    QTest::addColumn<QJsonArray>("list");
    QTest::addColumn<QString>("key"); // a Settings getter, by name below
    QTest::addColumn<QVariant>("value");

    const auto one = [](const char *key, const QJsonValue &value) {
        return QJsonArray {QJsonObject {{key, value}}};
    };
    QTest::newRow("text colour: the first object wins")
        << QJsonArray {QJsonObject {{"textColor", 0x010203}}, QJsonObject {{"textColor", 0x040506}}}
        << "textColor" << QVariant(QColor(1, 2, 3));
    QTest::newRow("rectangle colour missing: black")
        << one("arrowColor", 0) << "rectangleColor" << QVariant(QColor(Qt::black));
    QTest::newRow("rectangle width missing: the metric")
        << one("arrowColor", 0) << "rectangleLineWidth" << QVariant(12);
    QTest::newRow("service spelling polyLineWidth")
        << one("polyLineWidth", 5) << "polylineWidth" << QVariant(5);
    QTest::newRow("service spelling polyLineColor")
        << one("polyLineColor", 0x800080) << "polylineColor" << QVariant(QColor(0x800080));
    QTest::newRow("width rounds") << one("lineWidth", 7.6) << "lineWidth" << QVariant(8);
    QTest::newRow("width as text") << one("lineWidth", "6") << "lineWidth" << QVariant(6);
    QTest::newRow("colour above 24 bits keeps its low bytes")
        << one("lineColor", double(0x7F00FF00)) << "lineColor" << QVariant(QColor(0x00FF00));
    QTest::newRow("tool number") << one("autoselectPainterTool", 2) << "autoSelectPainterTool"
                                 << QVariant(2);
    QTest::newRow("tool flag missing: false")
        << one("textSize", 3) << "autoSelectPainterToolEnabled" << QVariant(false);
    QTest::newRow("capture key") << one("captureFrameKeySequence", "Alt+3") << "captureFrame"
                                 << QVariant("ALT+3");
    QTest::newRow("start/stop key")
        << one("startStopKeySequence", "Ctrl+Alt+S") << "startStop" << QVariant("CTRL+ALT+S");
    QTest::newRow("screenshots manager key (accepted, never sent)")
        << one("screenshotsManagerKeySequence", "Alt+G") << "screenshotsManager"
        << QVariant("ALT+G");
    QTest::newRow("empty key text: the default after the load")
        << one("captureFrameKeySequence", "") << "captureFrame" << QVariant("ALT+1");
    QTest::newRow("send-comment key")
        << one("sendCommentKeySequence", "Ctrl+S") << "sendComment" << QVariant("Ctrl+S");
    QTest::newRow("chat window key") << one("windowWithChatKeySequence", "Ctrl+Alt+C")
                                     << "windowWithChat" << QVariant("Ctrl+Alt+C");
    QTest::newRow("archive flag") << one("showChannelsArchive", false) << "showChannelsArchive"
                                  << QVariant(false);
    QTest::newRow("effect on video") << one("effectOnVideo", 2) << "effectOnVideo" << QVariant(2);
    QTest::newRow("floating panel")
        << one("showFloatingPanel", false) << "showFloatingPanel" << QVariant(false);
    QTest::newRow("unknown keys are ignored")
        << QJsonArray {QJsonObject {{"showFloatingPanelX", false}}} << "showFloatingPanel"
        << QVariant(true);
}

void TestSettingsExchange::importTable()
{
    QFETCH(QJsonArray, list);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    Settings *s = create();
    s->applyServerSettings(list);
    const QMap<QString, std::function<QVariant()>> getters {
        {"textColor",
         [s] {
             return QVariant(s->textColor());
         }},
        {"rectangleColor",
         [s] {
             return QVariant(s->rectangleColor());
         }},
        {"rectangleLineWidth",
         [s] {
             return QVariant(s->rectangleLineWidth());
         }},
        {"polylineWidth",
         [s] {
             return QVariant(s->polylineWidth());
         }},
        {"polylineColor",
         [s] {
             return QVariant(s->polylineColor());
         }},
        {"lineWidth",
         [s] {
             return QVariant(s->lineWidth());
         }},
        {"lineColor",
         [s] {
             return QVariant(s->lineColor());
         }},
        {"autoSelectPainterTool",
         [s] {
             return QVariant(s->autoSelectPainterTool());
         }},
        {"autoSelectPainterToolEnabled",
         [s] {
             return QVariant(s->autoSelectPainterToolEnabled());
         }},
        // Hot keys: the registered shortcut, so the reload's registration shows.
        {"captureFrame",
         [s] {
             return QVariant(s->captureFrameHotKey()->shortcut());
         }},
        {"startStop",
         [s] {
             return QVariant(s->startStopHotKey()->shortcut());
         }},
        {"screenshotsManager",
         [s] {
             return QVariant(s->screenshotsManagerHotKey()->shortcut());
         }},
        {"sendComment",
         [s] {
             return QVariant(keyText(s->sendCommentKeySequence()));
         }},
        {"windowWithChat",
         [s] {
             return QVariant(keyText(s->windowWithChatKeySequence()));
         }},
        {"showChannelsArchive",
         [s] {
             return QVariant(s->showChannelsArchive());
         }},
        {"effectOnVideo",
         [s] {
             return QVariant(s->effectOnVideo());
         }},
        {"showFloatingPanel",
         [s] {
             return QVariant(s->showFloatingPanel());
         }},
    };
    QVERIFY(getters.contains(key));
    QCOMPARE(getters.value(key)(), value);
}

void TestSettingsExchange::importOnlyHintFlag()
{
    Settings *s = create();
    s->setCaptureFrameKeySequence(QKeySequence("Alt+4"));
    s->setArrowColor(Qt::green);
    s->setTextSize(30);
    s->setAutoSelectPainterTool(3);
    s->setAutoSelectPainterToolEnabled(true);
    s->applyServerSettings(QJsonArray {QJsonObject {{"showHintAboutApp", false}}});
    QVERIFY(!s->showHintAboutApp());
    for (const QColor &color :
         {s->rectangleColor(), s->arrowColor(), s->textColor(), s->lineColor(), s->polylineColor()})
        QCOMPARE(color, QColor(Qt::black));
    for (int width : {s->rectangleLineWidth(), s->arrowLineWidth(), s->textSize(), s->lineWidth(),
                      s->polylineWidth()})
        QCOMPARE(width, kMetrics.toolSize);
    QCOMPARE(s->autoSelectPainterTool(), 0);
    QVERIFY(!s->autoSelectPainterToolEnabled());
    QCOMPARE(keyText(s->captureFrameKeySequence()), QStringLiteral("Alt+4"));
    // Written to the file as well: black is the number 0.
    QCOMPARE(drawerValue("rectangleColor").toInt(), 0);
    QCOMPARE(drawerValue("arrowColor").toInt(), 0);
    QCOMPARE(QSettings().value("AppSettings/showHintAboutApp").toBool(), false);
}

void TestSettingsExchange::emptyListChangesNothing()
{
    Settings *s = create();
    s->setArrowColor(Qt::green); // in memory only
    const QByteArray before = settingsFileBytes();
    s->applyServerSettings(QJsonArray());
    QCOMPARE(settingsFileBytes(), before);
    QCOMPARE(s->arrowColor(), QColor(Qt::green));
}

void TestSettingsExchange::importedSequenceHeldElsewhere()
{
    // ALT+R belongs to the screenshots manager: the member shows the import,
    // the registration fails and the hot key keeps its shortcut.
    Settings *s = create();
    s->applyServerSettings(QJsonArray {QJsonObject {{"captureFrameKeySequence", "Alt+R"}}});
    QCOMPARE(keyText(s->captureFrameKeySequence()), QStringLiteral("Alt+R"));
    QVERIFY(!s->isCaptureFrameHotKeySet());
    QCOMPARE(s->captureFrameHotKey()->shortcut(), QStringLiteral("ALT+1"));
    QCOMPARE(s->screenshotsManagerHotKey()->shortcut(), QStringLiteral("ALT+R"));
}

void TestSettingsExchange::importWhileUploadingSendsNothing()
{
    Settings *s = create();
    s->setUploadEnabled(true);
    s->applyServerSettings(QJsonArray {QJsonObject {{"startStopKeySequence", "Ctrl+Alt+S"}},
                                       QJsonObject {{"textColor", 0x123456}}});
    QTest::qWait(200);
    QVERIFY(uploads(m_service).isEmpty());
    QVERIFY(s->isUploadEnabled());
    QCOMPARE(s->startStopHotKey()->shortcut(), QStringLiteral("CTRL+ALT+S"));
    QCOMPARE(actionTexts().first(), QStringLiteral("Start/Stop CTRL+ALT+S"));
    // Uploading still works afterwards, with the imported values.
    auto *api = s->findChild<PutSettingsAPI *>();
    QVERIFY(api);
    Outcome outcome(api);
    s->uploadToServer();
    QVERIFY(outcome.wait());
    QCOMPARE(merged(jsonBody(lastRequest(m_service)).value("client_settings").toArray())
                 .value("textColor"),
             QJsonValue(0x123456));
}

QTEST_MAIN(TestSettingsExchange)
#include "tst_settingsexchange.moc"
