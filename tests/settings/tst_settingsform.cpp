#include "../mainwindow/formfixture.h"
#include "logcapture.h"
#include "servicecall.h"
#include "shownwindow.h"

#include "api/accesstokenstore.h"
#include "api/putsettingsapi.h"
#include "core/autostart.h"
#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "mainwindow/loginform.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwindow.h"
#include "settings/keysequenceeditfocused.h"
#include "settings/settingsform.h"
#include "settings/updatecontroller.h"
#include "tasks/minimalbarwindow.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/customqcombobox.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>

using namespace FormFixture;
using namespace servicecall;

namespace {

const QString kTest = QStringLiteral("tst_settingsform");

Settings *settings()
{
    return Globals::instance().settings();
}

// The settings file once the writer has written what it was given.
QByteArray settingsFile()
{
    SettingsWriter::shared().flush();
    QFile file(QSettings().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings file holding only these keys of "AppSettings" (besides a
// scale, so that reading the start-up scale writes nothing, and the first
// capture method), loaded into the program's settings. Keys it lacks keep
// the values in memory.
void storeOnly(const QVariantMap &values)
{
    // What the form saved before lands first.
    SettingsWriter::shared().flush();
    QSettings store;
    store.clear();
    store.beginGroup(QStringLiteral("AppSettings"));
    store.setValue(QStringLiteral("scaleFactor"), 100);
    store.setValue(QStringLiteral("screenCaptureMethod"), 0);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setValue(it.key(), it.value());
    store.endGroup();
    store.sync();
    Globals::instance().setAllowMovingVideorecFrame(true);
    settings()->load();
}

int settingsUploads(FakeService &service)
{
    int count = 0;
    for (const QJsonValue &request : service.requests())
        if (request.toObject()
                .value(QStringLiteral("path"))
                .toString()
                .endsWith(QLatin1String("/settings-global/update")))
            ++count;
    return count;
}

template<typename T> T *widget(const QWidget &page, const char *name)
{
    return child<T>(page, name);
}

// A click on a control of the shown page, scrolled into view first as a
// person scrolls to it; empty when the control got it.
QString press(const QWidget &page, const char *name)
{
    auto *control = widget<QWidget>(page, name);
    return control ? ShownWindow::scrollAndClick(control)
                   : QStringLiteral("the page has no %1").arg(QLatin1String(name));
}

QString choose(const QWidget &page, const char *name, int index)
{
    auto *combo = widget<QComboBox>(page, name);
    return combo ? ShownWindow::choose(combo, index)
                 : QStringLiteral("the page has no %1").arg(QLatin1String(name));
}

enum class Kept { Upload, Save, Memory };

} // namespace

Q_DECLARE_METATYPE(Kept)
using Act = std::function<void(SettingsForm &)>;
using Check = std::function<bool()>;
Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(Check)

// The settings page offscreen, with the settings of the program in a
// private settings file and its uploads going to the fake service.
class TestSettingsForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void construction_data();
    void construction();
    void scale_data();
    void scale();
    void applyScaleSavesThenRestarts();
    void folderDialog_data();
    void folderDialog();
    void continuousRecording();
    void versionRow();
    void updateCheckStatus();
    void logoutDisablesUploadsFirst();
    void recordingSwitchesControls();
    void escape();
    void hotkeyDuplicate();
    void hotkeysReleasedWhileEditing();
    void hotkeyNonAscii();
    void hotkeyEditorWidth_data();
    void hotkeyEditorWidth();
    void hotkeysBackWhenPageGoes_data();
    void hotkeysBackWhenPageGoes();
    void comboWheel_data();
    void comboWheel();
    void rendered();
    void mainWindowWiring();

private:
    // defaultScale: the operating system's scale the page sees (empty: the
    // screen's own).
    SettingsForm *makePage(bool shown, SettingsForm::ScaleSource defaultScale = {});
    // Gives an editor of the page the focus, as a click does.
    bool focusEditor(const char *name);
    // Types a combination as the global keyboard hook reports it.
    static void typeGlobally(const QString &combination)
    {
        emit KeyMouseEventsTracker::instance()->keyPressed(combination);
    }

    FakeService m_service;
    std::unique_ptr<SettingsForm> m_page;
};

void TestSettingsForm::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    registerFonts();
    useFontPixelSize(15);
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    QVERIFY(settings());
}

void TestSettingsForm::init()
{
    storeOnly({{"videorecMaxFPS", 15}});
    settings()->setUploadEnabled(false);
    Globals::instance().setContinuousRecordingHandled(false);
    settings()->setAllowContinuousRecord(false);
    QVERIFY(m_service.clearRequests());
}

void TestSettingsForm::cleanup()
{
    m_page.reset();
    settings()->setUploadEnabled(false);
}

SettingsForm *TestSettingsForm::makePage(bool shown, SettingsForm::ScaleSource defaultScale)
{
    m_page = std::make_unique<SettingsForm>(nullptr, std::move(defaultScale));
    m_page->resize(800, 758);
    if (shown) {
        m_page->show();
        m_page->activateWindow();
        if (!QTest::qWaitForWindowActive(m_page.get()))
            qWarning("the page did not become active");
    }
    return m_page.get();
}

bool TestSettingsForm::focusEditor(const char *name)
{
    auto *edit = widget<KeySequenceEditFocused>(*m_page, name);
    if (!edit)
        return false;
    edit->setFocus(Qt::MouseFocusReason);
    return QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000);
}

// Every control of the page: what it changes in Settings and how that is
// kept. An upload reaches the fake service; a save rewrites the settings
// file; memory does neither.
void TestSettingsForm::controls_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<Check>("changed");
    QTest::addColumn<Kept>("kept");

    const auto box = [](const char *name) {
        return [name](SettingsForm &page) {
            SHOWN_CLICK(press(page, name));
        };
    };
    const auto combo = [](const char *name, int index) {
        return [name, index](SettingsForm &page) {
            SHOWN_CLICK(choose(page, name, index));
        };
    };
    const auto radio = box;
    Settings *s = settings();
    QTest::newRow("launch on startup") << Act(box("launchOnStartupCheckBox")) << Check([s] {
        return !s->launchOnStartup() && !QFile::exists(Autostart().entryPath());
    }) << Kept::Memory;
    QTest::newRow("launch minimized") << Act(box("launchToTrayCheckBox"))
                                      << Check([s] { return !s->launchToTray(); }) << Kept::Memory;
    QTest::newRow("close button") << Act(box("closeToTrayCheckBox"))
                                  << Check([s] { return !s->closeToTray(); }) << Kept::Memory;
    QTest::newRow("minimize to tray")
        << Act(box("minimizeToTrayCheckBox")) << Check([s] { return !s->minimizeToTray(); })
        << Kept::Memory;
    QTest::newRow("size 200%") << Act(radio("scale3RadioButton"))
                               << Check([s] { return !s->defaultScale(); }) << Kept::Save;
    QTest::newRow("time tracking elements")
        << Act(box("showTimeTrackingElementsCheckBox"))
        << Check([s] { return !s->showTimeTrackingElements(); }) << Kept::Upload;
    QTest::newRow("floating panel")
        << Act(box("showFloatingPanelWhileTimerCheckBox"))
        << Check([s] { return !s->showFloatingPanel(); }) << Kept::Upload;
    QTest::newRow("hints") << Act(box("showHintAboutApp"))
                           << Check([s] { return !s->showHintAboutApp(); }) << Kept::Upload;
    QTest::newRow("tool arrow") << Act(combo("autoselectToolCombobox", 2)) << Check([s] {
        return s->autoSelectPainterTool() == 2 && s->autoSelectPainterToolEnabled();
    }) << Kept::Upload;
    QTest::newRow("tool none") << Act(combo("autoselectToolCombobox", 0))
                               << Check([s] { return !s->autoSelectPainterToolEnabled(); })
                               << Kept::Upload;
    QTest::newRow("controls position")
        << Act(combo("controlsPositionComboBox", 1))
        << Check([s] { return s->recordingControlsPosition() == 1; }) << Kept::Memory;
    QTest::newRow("only cursor jump") << Act(combo("effectOnVideoComboBox", 2)) << Check([s] {
        return s->effectOnVideo() == 2 && !Globals::instance().showClickRipple()
            && Globals::instance().showCursorJump();
    }) << Kept::Upload;
    QTest::newRow("hide what I type")
        << Act(radio("hideItypeOnVideo")) << Check([s] { return !s->showWhatItypeOnVideo(); })
        << Kept::Upload;
    QTest::newRow("hide last area")
        << Act(radio("hideLastSelectedArea")) << Check([s] { return !s->showLastSelectedArea(); })
        << Kept::Upload;
    QTest::newRow("capture method")
        << Act(combo("screenCaptureMethodComboBox", 1))
        << Check([s] { return s->screenCaptureMethod() == 1; }) << Kept::Save;
    QTest::newRow("frame rate 60")
        << Act(combo("videorecordFPSComboBox", 2))
        << Check([s] { return s->videorecMaxFPS() == 60; }) << Kept::Save;
    QTest::newRow("moving area") << Act(box("allowMovingAreaWhileRec")) << Check([] {
        return !Globals::instance().allowMovingVideorecFrame();
    }) << Kept::Save;
    QTest::newRow("continuous recording")
        << Act(box("startContinuousButton")) << Check([s] { return s->allowContinuousRecord(); })
        << Kept::Memory;
}

void TestSettingsForm::controls()
{
    QFETCH(Act, act);
    QFETCH(Check, changed);
    QFETCH(Kept, kept);
    storeOnly({{"videorecMaxFPS", 15},
               {"launchOnStartup", true},
               {"defaultScale", true},
               {"autoSelectPainterTool", 1},
               {"autoSelectPainterToolEnabled", true}});
    SettingsForm *page = makePage(true);
    QVERIFY(settings()->isUploadEnabled());
    // Construction uploaded the stored tool once; this starts afresh.
    settings()->setUploadEnabled(false);
    settings()->setUploadEnabled(true);
    QVERIFY(m_service.clearRequests());
    const QByteArray before = settingsFile();

    act(*page);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(changed());
    if (kept == Kept::Upload) {
        QTRY_COMPARE_WITH_TIMEOUT(settingsUploads(m_service), 1, 5000);
    } else {
        QTest::qWait(400);
        QCOMPARE(settingsUploads(m_service), 0);
    }
    QCOMPARE(settingsFile() != before, kept == Kept::Save);
}

// What building the page writes: only a stored frame rate or capture
// method other than the first entry and a stored false for moving the area
// save; a stored tool or
// mouse effect runs its handler (an upload while uploads are on).
void TestSettingsForm::construction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("uploads");
    QTest::addColumn<bool>("ripple");
    QTest::addColumn<bool>("jump");
    const QVariantMap quiet {
        {"videorecMaxFPS", 15}, {"autoSelectPainterTool", 0}, {"effectOnVideo", 0}};
    const auto with = [quiet](const char *key, const QVariant &value) {
        QVariantMap map = quiet;
        map.insert(QLatin1String(key), value);
        return map;
    };
    // The recorder's flags are both off before the page: untouched, they stay so.
    QTest::newRow("first entries") << quiet << false << false << false << false;
    QTest::newRow("frame rate 30") << with("videorecMaxFPS", 30) << true << false << false << false;
    QTest::newRow("capture method libavdevice")
        << with("screenCaptureMethod", 1) << true << false << false << false;
    QTest::newRow("moving area off")
        << with("allowMovingVideorecFrame", false) << true << false << false << false;
    QTest::newRow("tool arrow") << with("autoSelectPainterTool", 2) << false << true << false
                                << false;
    QTest::newRow("only ripple") << with("effectOnVideo", 1) << false << true << true << false;
    QTest::newRow("no effect") << with("effectOnVideo", 3) << false << true << false << false;
}

void TestSettingsForm::construction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, saves);
    QFETCH(bool, uploads);
    QFETCH(bool, ripple);
    QFETCH(bool, jump);
    storeOnly(stored);
    Globals::instance().setMouseEffects(false, false);
    settings()->setUploadEnabled(true);
    QVERIFY(m_service.clearRequests());
    const QByteArray before = settingsFile();

    makePage(false);
    QCOMPARE(settingsFile() != before, saves);
    if (saves) {
        SettingsWriter::shared().flush();
        QSettings file;
        QCOMPARE(file.value("AppSettings/videorecMaxFPS").toInt(), settings()->videorecMaxFPS());
        QCOMPARE(file.value("AppSettings/allowMovingVideorecFrame").toBool(),
                 stored.value("allowMovingVideorecFrame", true).toBool());
    }
    if (uploads) {
        QTRY_VERIFY_WITH_TIMEOUT(settingsUploads(m_service) >= 1, 5000);
    } else {
        QTest::qWait(400);
        QCOMPARE(settingsUploads(m_service), 0);
    }
    QCOMPARE(Globals::instance().showClickRipple(), ripple);
    QCOMPARE(Globals::instance().showCursorJump(), jump);
    Globals::instance().setMouseEffects(true, true);
}

// Which size button a stored size checks, and when "Apply scale" shows.
void TestSettingsForm::scale_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("defaultFlag");
    QTest::addColumn<int>("systemDefault");
    QTest::addColumn<QString>("checked"); // object name; empty: none
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("applyShown");
    const QString lookAgain = QStringLiteral("will round with base 10 and try again");
    QTest::newRow("125, default flag, system 125")
        << 125 << true << 125 << "defaultScaleRadioButton" << QStringList() << "scale0RadioButton"
        << true;
    QTest::newRow("125, default flag, system 150")
        << 125 << true << 150 << "scale1RadioButton" << QStringList() << "defaultScaleRadioButton"
        << true;
    QTest::newRow("150, back to 150") << 150 << false << 100 << "scale2RadioButton" << QStringList()
                                      << "scale2RadioButton" << false;
    QTest::newRow("150, to 200") << 150 << false << 100 << "scale2RadioButton" << QStringList()
                                 << "scale3RadioButton" << true;
    // Settings reads a size below the smallest as the smallest.
    QTest::newRow("99") << 99 << false << 100 << "scale0RadioButton" << QStringList()
                        << "scale0RadioButton" << false;
    QTest::newRow("148 rounds to 150") << 148 << false << 100 << "scale2RadioButton"
                                       << QStringList {lookAgain} << "scale2RadioButton" << true;
    QTest::newRow("175 has no button")
        << 175 << false << 100 << QString()
        << QStringList {lookAgain, QStringLiteral("180 either, none is checked")}
        << "scale2RadioButton" << true;
}

void TestSettingsForm::scale()
{
    QFETCH(int, stored);
    QFETCH(bool, defaultFlag);
    QFETCH(int, systemDefault);
    QFETCH(QString, checked);
    QFETCH(QStringList, logged);
    QFETCH(QString, click);
    QFETCH(bool, applyShown);
    storeOnly({{"videorecMaxFPS", 15}, {"scaleFactor", stored}, {"defaultScale", defaultFlag}});
    LogCapture log;
    SettingsForm *page = makePage(true, [systemDefault] { return systemDefault; });

    const QList<QRadioButton *> buttons = page->findChildren<QRadioButton *>(
        QRegularExpression(QStringLiteral("^(default)?[sS]cale\\d?RadioButton$")));
    QCOMPARE(buttons.size(), 7);
    for (QRadioButton *button : buttons)
        QVERIFY2(button->isChecked() == (button->objectName() == checked),
                 qPrintable(button->objectName()));
    QCOMPARE(log.count(QStringLiteral("SettingsForm no button representing scale")), logged.size());
    for (const QString &line : logged)
        QVERIFY2(log.contains(line), qPrintable(log.lines().join('\n')));

    auto *apply = widget<QPushButton>(*page, "applyScalePushButton");
    QVERIFY(!apply->isVisible());
    SHOWN_CLICK(press(*page, click.toLatin1().constData()));
    QCOMPARE(apply->isVisible(), applyShown);
    // The default flag is saved at once when it is chosen or left.
    const bool flagSaved = click == QLatin1String("defaultScaleRadioButton") || defaultFlag;
    SettingsWriter::shared().flush();
    if (flagSaved)
        QCOMPARE(QSettings().value("AppSettings/defaultScale").toBool(),
                 click == QLatin1String("defaultScaleRadioButton"));
    QCOMPARE(settings()->scaleFactor(), Settings::boundedScale(stored));
}

void TestSettingsForm::applyScaleSavesThenRestarts()
{
    storeOnly({{"videorecMaxFPS", 15}, {"scaleFactor", 100}, {"defaultScale", true}});
    SettingsForm *page = makePage(true);
    SHOWN_CLICK(press(*page, "scale3RadioButton"));
    int storedAtRestart = 0;
    bool flagAtRestart = true;
    // Saved when the restart is asked (the restart itself waits until the
    // file holds it: tst_mainwindowhooks).
    connect(page, &SettingsForm::restartRequested, this, [&] {
        const SettingsWriter &saved = SettingsWriter::shared();
        storedAtRestart = saved.value("AppSettings/scaleFactor").toInt();
        flagAtRestart = saved.value("AppSettings/defaultScale").toBool();
    });
    QSignalSpy restart(page, &SettingsForm::restartRequested);
    SHOWN_CLICK(press(*page, "applyScalePushButton"));
    QCOMPARE(restart.count(), 1);
    QCOMPARE(storedAtRestart, 200);
    QCOMPARE(flagAtRestart, false);
}

void TestSettingsForm::folderDialog_data()
{
    QTest::addColumn<QString>("answer"); // "<dir>" and "<file>" stand for real ones
    QTest::addColumn<bool>("taken");
    QTest::newRow("folder") << "<dir>" << true;
    QTest::newRow("cancelled") << "" << false;
    QTest::newRow("blank") << "   " << false;
    QTest::newRow("missing") << "/no/such/folder" << false;
    QTest::newRow("a file") << "<file>" << false;
}

void TestSettingsForm::folderDialog()
{
    QFETCH(QString, answer);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("plain.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    answer.replace("<dir>", dir.path()).replace("<file>", file.fileName());
    SettingsForm *page = makePage(true);
    const QString before = settings()->recordingDir();
    QString askedStart;
    page->setFolderDialog([&](QWidget *parent, const QString &title, const QString &start) {
        askedStart = start;
        return parent == page && title == QLatin1String("Recordings Directory") ? answer
                                                                                : QString();
    });
    SHOWN_CLICK(press(*page, "browsePushButton"));
    QCOMPARE(askedStart, before);
    const QString expected = taken ? answer : before;
    QCOMPARE(settings()->recordingDir(), expected);
    QCOMPARE(widget<QLineEdit>(*page, "recordingDirLineEdit")->text(), expected);
}

// A toggle while the main window still handles the previous one is undone;
// the tray action toggles the page's state even while it is hidden.
void TestSettingsForm::continuousRecording()
{
    SettingsForm *page = makePage(true);
    auto *button = widget<QPushButton>(*page, "startContinuousButton");
    QCOMPARE(button->text(), QStringLiteral("Start Continuous Recording"));

    Globals::instance().setContinuousRecordingHandled(true);
    SHOWN_CLICK(press(*page, "startContinuousButton"));
    QCOMPARE(button->text(), QStringLiteral("Start Continuous Recording"));
    QVERIFY(!settings()->allowContinuousRecord());
    QVERIFY(!widget<QCheckBox>(*page, "allowContinuousRecord")->isChecked());

    Globals::instance().setContinuousRecordingHandled(false);
    QSignalSpy changes(settings(), &Settings::allowContinuousRecordChanged);
    SHOWN_CLICK(press(*page, "startContinuousButton"));
    QCOMPARE(button->text(), QStringLiteral("Stop Continuous Recording"));
    QVERIFY(settings()->allowContinuousRecord());

    // Refused while handled once more, then the tray turns it off unseen.
    Globals::instance().setContinuousRecordingHandled(true);
    SHOWN_CLICK(press(*page, "startContinuousButton"));
    QCOMPARE(button->text(), QStringLiteral("Stop Continuous Recording"));
    QVERIFY(settings()->allowContinuousRecord());
    Globals::instance().setContinuousRecordingHandled(false);
    page->hide();
    Globals::instance().actions()->continuousRecordingAction()->trigger();
    QCOMPARE(button->text(), QStringLiteral("Start Continuous Recording"));
    QVERIFY(!settings()->allowContinuousRecord());
    QCOMPARE(changes.count(), 2);
}

void TestSettingsForm::versionRow()
{
    SettingsForm *page = makePage(true);
    auto *label = widget<QLabel>(*page, "newVersionLabel");
    auto *update = widget<QPushButton>(*page, "updatePushButton");
    auto *check = widget<QPushButton>(*page, "checkUpdatePushButton");
    QCOMPARE(widget<QLabel>(*page, "currentVersionLabel")->text(),
             QStringLiteral("Current version: 0.1.469"));
    QVERIFY(label->text().isEmpty());
    QVERIFY(check->isVisible() && !update->isVisible());

    page->setNewVersion(QVersionNumber(0, 1, 470));
    QCOMPARE(label->text(), QStringLiteral("There is a new version of Tavo: 0.1.470"));
    QVERIFY(update->isVisible() && !check->isVisible());
    QSignalSpy start(page, &SettingsForm::startUpdate);
    SHOWN_CLICK(press(*page, "updatePushButton"));
    QCOMPARE(start.count(), 1);

    page->setNewVersion(Globals::appVersionNumber());
    QVERIFY(label->text().isEmpty());
    QVERIFY(check->isVisible() && !update->isVisible());
}

// Only a check the page asked for shows its result, once, for a while.
void TestSettingsForm::updateCheckStatus()
{
    QCOMPARE(SettingsForm::Timings().updateStatusMs, 10000);
    SettingsForm *page = makePage(true);
    page->setTimings({300});
    auto *label = widget<QLabel>(*page, "newVersionLabel");
    page->onShowUpdateCheckStatus(QStringLiteral("periodic check failed"));
    page->onUpdateNotFound();
    QVERIFY(label->text().isEmpty());

    QSignalSpy checks(page, &SettingsForm::checkUpdate);
    SHOWN_CLICK(press(*page, "checkUpdatePushButton"));
    QCOMPARE(checks.count(), 1);
    page->onShowUpdateCheckStatus(QStringLiteral("no maintenance tool"));
    page->onShowUpdateCheckStatus(QStringLiteral("second result"));
    QCOMPARE(label->text(), QStringLiteral("no maintenance tool"));
    QTest::qWait(100);
    QCOMPARE(label->text(), QStringLiteral("no maintenance tool"));
    QTRY_VERIFY_WITH_TIMEOUT(label->text().isEmpty(), 2000);

    SHOWN_CLICK(press(*page, "checkUpdatePushButton"));
    page->onUpdateNotFound();
    QCOMPARE(label->text(), QStringLiteral("This is the latest version"));
}

void TestSettingsForm::logoutDisablesUploadsFirst()
{
    SettingsForm *page = makePage(true);
    QVERIFY(settings()->isUploadEnabled());
    int signOuts = 0;
    bool uploadsAtSignOut = true;
    const QMetaObject::Connection watch
        = connect(Globals::instance().actions()->logoutAction(), &QAction::triggered, this, [&] {
              ++signOuts;
              uploadsAtSignOut = settings()->isUploadEnabled();
          });
    QSignalSpy goToLogin(page, &SettingsForm::goToLoginPage);
    SHOWN_CLICK(press(*page, "logoutPushButton"));
    disconnect(watch);
    QCOMPARE(signOuts, 1);
    QVERIFY(!uploadsAtSignOut);
    QCOMPARE(goToLogin.count(), 0);
}

void TestSettingsForm::recordingSwitchesControls()
{
    SettingsForm *page = makePage(true);
    const QList<QWidget *> controls {widget<QWidget>(*page, "allowMovingAreaWhileRec"),
                                     widget<QWidget>(*page, "screenCaptureMethodLabel"),
                                     widget<QWidget>(*page, "screenCaptureMethodComboBox"),
                                     widget<QWidget>(*page, "videorecordFPSLabel"),
                                     widget<QWidget>(*page, "videorecordFPSComboBox")};
    const auto enabled = [&controls](bool on) {
        return std::all_of(controls.cbegin(), controls.cend(),
                           [on](QWidget *w) { return w->isEnabled() == on; });
    };
    QVERIFY(enabled(true));
    emit Globals::instance().recordingStarted();
    QVERIFY(enabled(false));
    QVERIFY(widget<QWidget>(*page, "effectOnVideoComboBox")->isEnabled());
    emit Globals::instance().recordingStopped();
    QVERIFY(enabled(true));
}

// Escape leaves the page, and saves and uploads on the way, unless a
// hot-key editor has the focus.
void TestSettingsForm::escape()
{
    SettingsForm *page = makePage(true);
    QSignalSpy back(page, &SettingsForm::back);
    QVERIFY(focusEditor("captureFrameKeySequenceEdit"));
    QVERIFY(page->isHotkeyEditing());
    QTest::keyClick(page, Qt::Key_Escape);
    QCOMPARE(back.count(), 0);

    widget<QWidget>(*page, "captureFrameKeySequenceEdit")->clearFocus();
    QVERIFY(!page->isHotkeyEditing());
    storeOnly({{"videorecMaxFPS", 15}});
    settings()->setRecordingControlsPosition(0);
    // The reload's own uploads are over before the key is counted.
    const auto *request = settings()->findChild<PutSettingsAPI *>();
    QVERIFY(request);
    QTRY_VERIFY_WITH_TIMEOUT(!request->isBusy() && !request->hasPendingCalls(), 10000);
    QVERIFY(m_service.clearRequests());
    QTest::keyClick(page, Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
    SettingsWriter::shared().flush();
    QCOMPARE(QSettings().value("AppSettings/recordingControlsPosition").toInt(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(settingsUploads(m_service), 1, 5000);
}

// Typing in "Make a screenshot" the sequence of "Open the app": that row
// keeps its sequence and "Ok", the edited row is refused and its old hot
// key still fires.
void TestSettingsForm::hotkeyDuplicate()
{
    SettingsForm *page = makePage(true);
    const QKeySequence screenshot = settings()->captureFrameKeySequence();
    const QKeySequence openApp = settings()->showMainWindowSequence();
    QVERIFY(!screenshot.isEmpty() && screenshot != openApp);
    auto *screenshotEdit = widget<KeySequenceEditFocused>(*page, "captureFrameKeySequenceEdit");
    auto *openAppEdit = widget<KeySequenceEditFocused>(*page, "openTheAppKeySequenceEdit");
    auto *screenshotStatus = widget<QLabel>(*page, "captureFrameKeyErrorLabel");
    auto *openAppStatus = widget<QLabel>(*page, "openTheAppErrorLabel");
    QCOMPARE(screenshotStatus->text(), QStringLiteral("Ok"));

    QVERIFY(focusEditor("captureFrameKeySequenceEdit"));
    QVERIFY(!screenshotStatus->isVisible());
    typeGlobally(GlobalHotKey::textFromSequence(openApp).toUpper());
    QTRY_VERIFY(!page->isHotkeyEditing());

    QCOMPARE(settings()->captureFrameKeySequence(), screenshot);
    QCOMPARE(settings()->showMainWindowSequence(), openApp);
    QCOMPARE(screenshotEdit->keySequence(), screenshot);
    QCOMPARE(screenshotEdit->text(), GlobalHotKey::textFromSequence(screenshot));
    QCOMPARE(openAppEdit->text(), GlobalHotKey::textFromSequence(openApp));
    QCOMPARE(screenshotStatus->text(), QStringLiteral("Can't set hotkey"));
    QVERIFY(screenshotStatus->isVisible());
    QCOMPARE(openAppStatus->text(), QStringLiteral("Ok"));

    QSignalSpy fired(settings()->captureFrameHotKey(), &GlobalHotKey::activated);
    GlobalHotKey::dispatchKeyPress(GlobalHotKey::textFromSequence(screenshot).toUpper());
    QCOMPARE(fired.count(), 1);

    // A free sequence is taken, stored, uploaded and shown with "Ok".
    QVERIFY(m_service.clearRequests());
    QVERIFY(focusEditor("captureFrameKeySequenceEdit"));
    typeGlobally(QStringLiteral("CTRL+SHIFT+F7"));
    QTRY_VERIFY(!page->isHotkeyEditing());
    QCOMPARE(settings()->captureFrameKeySequence(), QKeySequence(QStringLiteral("Ctrl+Shift+F7")));
    QCOMPARE(screenshotStatus->text(), QStringLiteral("Ok"));
    QTRY_COMPARE_WITH_TIMEOUT(settingsUploads(m_service), 1, 5000);
    GlobalHotKey::dispatchKeyPress(QStringLiteral("CTRL+SHIFT+F7"));
    QCOMPARE(fired.count(), 2);
}

// During an edit of any row the start/stop hot key stays registered and
// the other four are released; they come back when the edit ends.
void TestSettingsForm::hotkeysReleasedWhileEditing()
{
    SettingsForm *page = makePage(true);
    Settings *s = settings();
    const QList<QKeySequence> others {s->captureFrameKeySequence(), s->videoRecordKeySequence(),
                                      s->showMainWindowSequence(),
                                      s->screenshotsManagerKeySequence()};
    const auto registered = [](const QKeySequence &sequence) {
        return GlobalHotKey::registeredShortcuts().contains(sequence);
    };
    const auto othersRegistered = [&] {
        return std::all_of(others.cbegin(), others.cend(), registered);
    };
    const auto othersReleased = [&] {
        return std::none_of(others.cbegin(), others.cend(), registered);
    };
    QVERIFY(othersRegistered());
    for (const char *editor : {"startStopKeySequenceEdit", "screenshotsKeySequenceEdit"}) {
        QVERIFY(focusEditor(editor));
        QVERIFY(registered(s->startStopKeySequence()));
        QVERIFY2(othersReleased(), editor);
        QSignalSpy startStop(s->startStopHotKey(), &GlobalHotKey::activated);
        GlobalHotKey::dispatchKeyPress(
            GlobalHotKey::textFromSequence(s->startStopKeySequence()).toUpper());
        QCOMPARE(startStop.count(), 1);
        // Leaving the editor with its prompt hands the old sequence back.
        widget<QWidget>(*page, editor)->clearFocus();
        QVERIFY(!page->isHotkeyEditing());
        QVERIFY2(othersRegistered(), editor);
    }
    QCOMPARE(widget<QLabel>(*page, "screenshotsKeyErrorLabel")->text(), QStringLiteral("Ok"));
}

void TestSettingsForm::hotkeyNonAscii()
{
    SettingsForm *page = makePage(true);
    const QKeySequence before = settings()->videoRecordKeySequence();
    auto *edit = widget<KeySequenceEditFocused>(*page, "videorecordKeySequenceEdit");
    QVERIFY(focusEditor("videorecordKeySequenceEdit"));
    typeGlobally(QStringLiteral("CTRL+") + QChar(0x00C4));
    QTRY_VERIFY(!page->isHotkeyEditing());
    QCOMPARE(settings()->videoRecordKeySequence(), before);
    QVERIFY(!settings()->isVideoRecordHotKeySet());
    QCOMPARE(widget<QLabel>(*page, "videorecordKeyErrorLabel")->text(),
             QStringLiteral("Can't set hotkey"));
    QCOMPARE(edit->text(), GlobalHotKey::textFromSequence(before));
    QVERIFY(GlobalHotKey::registeredShortcuts().contains(before));
}

void TestSettingsForm::hotkeyEditorWidth_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<int>("width");
    for (int scale : {100, 125, 150})
        QTest::addRow("%d", scale) << scale << 15 << 175;
    QTest::newRow("200") << 200 << 15 << 150;
    QTest::newRow("250") << 250 << 15 << 125;
    QTest::newRow("300") << 300 << 15 << 125;
    QTest::newRow("175, not in the table") << 175 << 15 << 175;
    QTest::newRow("200 at 30 pixels") << 200 << 30 << 300;
    QTest::newRow("100 at 19 pixels") << 100 << 19 << 222; // 221.67
}

void TestSettingsForm::hotkeyEditorWidth()
{
    QFETCH(int, scale);
    QFETCH(int, fontPixels);
    QFETCH(int, width);
    QCOMPARE(SettingsForm::hotkeyEditorWidth(scale, fontPixels), width);
    // The page's editors get the width of the scale this process started with.
    SettingsForm *page = makePage(false);
    page->restoreHotkeys();
    for (KeySequenceEditFocused *edit : page->findChildren<KeySequenceEditFocused *>())
        QCOMPARE(edit->width(),
                 SettingsForm::hotkeyEditorWidth(Settings::startupScaleFactor(), 15));
}

// A page that goes during an edit (a sign-out from the tray, say) gives
// the released hot keys back.
void TestSettingsForm::hotkeysBackWhenPageGoes_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::newRow("hidden") << false;
    QTest::newRow("destroyed") << true;
}

void TestSettingsForm::hotkeysBackWhenPageGoes()
{
    QFETCH(bool, destroy);
    makePage(true);
    const QKeySequence gallery = settings()->screenshotsManagerKeySequence();
    QVERIFY(focusEditor("captureFrameKeySequenceEdit"));
    QVERIFY(!GlobalHotKey::registeredShortcuts().contains(gallery));
    if (destroy)
        m_page.reset();
    else
        m_page->hide();
    QVERIFY(GlobalHotKey::registeredShortcuts().contains(gallery));
    QSignalSpy fired(settings()->screenshotsManagerHotKey(), &GlobalHotKey::activated);
    GlobalHotKey::dispatchKeyPress(GlobalHotKey::textFromSequence(gallery).toUpper());
    QCOMPARE(fired.count(), 1);
}

// A wheel turned while the pointer passes over a combo box scrolls the page
// and leaves the setting alone; in a focused combo box it turns the choice.
void TestSettingsForm::comboWheel_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("scrolling past the field") << false;
    QTest::newRow("field in focus") << true;
}

void TestSettingsForm::comboWheel()
{
    QFETCH(bool, focused);
    storeOnly({{"videorecMaxFPS", 15}, {"autoSelectPainterTool", 0}});
    SettingsForm *page = makePage(true);
    auto *combo = widget<CustomQComboBox>(*page, "autoselectToolCombobox");
    auto *area = page->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(combo && area);
    QCOMPARE(combo->currentIndex(), 0);
    area->ensureWidgetVisible(combo);
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) / 2);
    const int scrolled = bar->value();
    if (focused) {
        combo->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(combo->hasFocus());
    }
    // From the window system, as a mouse wheel sends it.
    const QPoint at = combo->mapTo(page, combo->rect().center());
    QWindowSystemInterface::handleWheelEvent(page->windowHandle(), at, page->mapToGlobal(at),
                                             QPoint(), QPoint(0, -120));
    QWindowSystemInterface::flushWindowSystemEvents();
    QCOMPARE(combo->currentIndex(), focused ? 1 : 0);
    QCOMPARE(settings()->autoSelectPainterTool(), focused ? 1 : 0);
    if (focused)
        QCOMPARE(bar->value(), scrolled);
    else
        QVERIFY(bar->value() > scrolled);
}

void TestSettingsForm::rendered()
{
    SettingsForm *page = makePage(true);
    page->setNewVersion(QVersionNumber(0, 1, 470));
    QTest::qWait(50);
    const QImage top = keepPicture(*page, kTest, "page-top");
    QVERIFY(!top.isNull());
    // The page and its scrolled content take the panel colour of the style
    // sheet, not the default window grey.
    QCOMPARE(top.pixelColor(top.width() - 30, 4), panelColor);
    QCOMPARE(top.pixelColor(top.width() - 30, top.height() / 2), panelColor);
    auto *area = page->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(area);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QTest::qWait(50);
    keepPicture(*page, kTest, "page-bottom");
}

// The main window builds a page per sign-in inside the main form, shows it
// in place of the lists, hands it the update results and restarts or signs
// out for it.
void TestSettingsForm::mainWindowWiring()
{
    // The service's settings (floating panel off, tracking elements on)
    // differ from the stored ones.
    storeOnly(
        {{"videorecMaxFPS", 15}, {"showFloatingPanel", true}, {"showTimeTrackingElements", false}});
    QJsonObject account = m_service.data().value("account").toObject();
    QJsonArray clientSettings;
    for (const QJsonValue &entry : account.value("clientSettings").toArray())
        if (!entry.toObject().contains("showFloatingPanel")
            && !entry.toObject().contains("showTimeTrackingElements"))
            clientSettings.append(entry);
    clientSettings.append(QJsonObject {{"showFloatingPanel", false}});
    clientSettings.append(QJsonObject {{"showTimeTrackingElements", true}});
    account.insert("clientSettings", clientSettings);
    QVERIFY(m_service.patchData({{"account", account}}));
    setAccessToken(Globals::instance().options()->accessToken(), kSeedToken);
    MainWindow window;
    QStringList restarts;
    window.hooks()->setRestartSteps({[] { return true; }, [] {},
                                     [&restarts](const QString &program, const QStringList &) {
                                         restarts << program;
                                         return false; // this process goes on
                                     }});
    window.show();
    window.initAppFromApi();
    QTRY_VERIFY_WITH_TIMEOUT(window.isSignedIn(), 15000);
    auto *form = qobject_cast<MainForm *>(window.findChild<MainForm *>());
    QPointer<SettingsForm> page = qobject_cast<SettingsForm *>(window.findChild<SettingsForm *>());
    QVERIFY(form && page);
    QVERIFY(form->isAncestorOf(page));
    QVERIFY(!page->isVisible());
    // The page was built before the service's settings came in; its boxes
    // show what is in force.
    auto *floating = widget<QCheckBox>(*page, "showFloatingPanelWhileTimerCheckBox");
    QVERIFY(!settings()->showFloatingPanel());
    QVERIFY(settings()->showTimeTrackingElements());
    QVERIFY(!floating->isChecked());
    QVERIFY(widget<QCheckBox>(*page, "showTimeTrackingElementsCheckBox")->isChecked());
    auto *lists = form->findChild<QWidget *>(QStringLiteral("splitter"));
    QVERIFY(lists && lists->isVisible());

    // The avatar opens the page and, clicked again, leaves it.
    auto *avatar = form->findChild<QWidget *>(QStringLiteral("avatarLabel"));
    QVERIFY(avatar);
    SHOWN_CLICK(ShownWindow::click(avatar));
    QVERIFY(page->isVisible());
    QVERIFY(!lists->isVisible());
    QVERIFY(settings()->isUploadEnabled());
    keepPicture(window, kTest, "in-main-window");
    settings()->setRecordingControlsPosition(1);
    SHOWN_CLICK(ShownWindow::click(avatar));
    QVERIFY(!page->isVisible());
    QVERIFY(lists->isVisible());
    SettingsWriter::shared().flush();
    QCOMPARE(QSettings().value("AppSettings/recordingControlsPosition").toInt(), 1);
    SHOWN_CLICK(ShownWindow::click(avatar));

    // Update results reach the page; a check error only when it asked.
    UpdateController *updates = Globals::instance().updateController();
    auto *status = widget<QLabel>(*page, "newVersionLabel");
    emit updates->checkUpdateError(QStringLiteral("unasked"));
    QVERIFY(status->text().isEmpty());
    // The check the button asks for runs: this build has no maintenance
    // tool beside it, and the page shows the controller's error.
    SHOWN_CLICK(press(*page, "checkUpdatePushButton"));
    QTRY_VERIFY(!status->text().isEmpty());
    QVERIFY2(status->text().contains(QStringLiteral("maintenancetool")),
             qPrintable(status->text()));
    emit updates->updateFound(QVersionNumber(9, 0, 0));
    QCOMPARE(status->text(), QStringLiteral("There is a new version of Tavo: 9.0.0"));

    // The floating timer goes at once when the page switches it off.
    SHOWN_CLICK(press(*page, "showFloatingPanelWhileTimerCheckBox"));
    QVERIFY(settings()->showFloatingPanel());
    window.minimalBarWindow()->show();
    SHOWN_CLICK(press(*page, "showFloatingPanelWhileTimerCheckBox"));
    QVERIFY(!settings()->showFloatingPanel());
    QVERIFY(!window.minimalBarWindow()->isVisible());

    // "Apply scale" restarts through the window.
    SHOWN_CLICK(press(*page, "scale3RadioButton"));
    SHOWN_CLICK(press(*page, "applyScalePushButton"));
    QCOMPARE(restarts, QStringList {QCoreApplication::applicationFilePath()});

    // Escape goes back as the window does.
    QTest::keyClick(page, Qt::Key_Escape);
    QVERIFY(!page->isVisible());
    QVERIFY(lists->isVisible());

    // Sign-out from the page, opened again with the avatar.
    SHOWN_CLICK(ShownWindow::click(avatar));
    QVERIFY(page->isVisible());
    SHOWN_CLICK(press(*page, "logoutPushButton"));
    QTRY_VERIFY(page.isNull());
    QVERIFY(!window.isSignedIn());
    QVERIFY(!window.findChild<SettingsForm *>());
    QCOMPARE(pageStackOf(window)->currentWidget(),
             static_cast<QWidget *>(window.findChild<LoginForm *>()));
    settings()->setScaleFactor(100);
    settings()->save();
}

QTEST_MAIN(TestSettingsForm)
#include "tst_settingsform.moc"
