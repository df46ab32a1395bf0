#include "core/globalactions.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

using Getter = std::function<QAction *(const GlobalActions &)>;

struct ActionRow
{
    const char *name;
    Getter get;
    const char *initial;
};

const QList<ActionRow> &actionRows()
{
    static const QList<ActionRow> rows = {
        {"show main window", &GlobalActions::showMainWindowAction, "Show main window"},
        {"show settings", &GlobalActions::showSettingsAction, "Show settings window"},
        {"start/stop", &GlobalActions::startStopAction, "Start tracking"},
        {"screenshot", &GlobalActions::screenshotAction, "Make screenshot "},
        {"capture video", &GlobalActions::captureVideoAction, "Capture video "},
        {"save last recording", &GlobalActions::saveLastRecordingAction,
         "Save last screen recording"},
        {"continuous recording", &GlobalActions::continuousRecordingAction,
         "Start continuous recording"},
        {"quit", &GlobalActions::quitAction, "&Quit"},
        {"logout", &GlobalActions::logoutAction, "Logout"},
        {"separator", &GlobalActions::separatorAction, ""},
    };
    return rows;
}

} // namespace

class TestGlobalActions : public QObject
{
    Q_OBJECT

private slots:
    void initialTexts_data();
    void initialTexts();
    void tenDistinctActions();
    void shortcutTexts_data();
    void shortcutTexts();
    void ownsItsActions();
};

void TestGlobalActions::initialTexts_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < actionRows().size(); ++i)
        QTest::newRow(actionRows().at(i).name) << i;
}

void TestGlobalActions::initialTexts()
{
    QFETCH(int, row);
    const GlobalActions actions;
    const ActionRow &r = actionRows().at(row);
    QAction *action = r.get(actions);
    QVERIFY(action);
    QCOMPARE(action->text(), QString::fromUtf8(r.initial));
    QCOMPARE(action->isSeparator(), qstrcmp(r.name, "separator") == 0);
    QVERIFY(!action->parent());
}

void TestGlobalActions::tenDistinctActions()
{
    const GlobalActions actions;
    QSet<QAction *> seen;
    for (const ActionRow &r : actionRows())
        seen.insert(r.get(actions));
    QCOMPARE(seen.size(), 10);
}

void TestGlobalActions::shortcutTexts_data()
{
    QTest::addColumn<int>("setter");
    QTest::addColumn<int>("row"); // the action that changes
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("start/stop") << 0 << 2 << "CTRL+ALT+W"
                                << "Start/Stop CTRL+ALT+W";
    QTest::newRow("screenshot") << 1 << 3 << "ALT+1"
                                << "Make screenshot ALT+1";
    QTest::newRow("capture video") << 2 << 4 << "CTRL+SHIFT+`"
                                   << "Capture video CTRL+SHIFT+`";
    QTest::newRow("show main window") << 3 << 0 << "CTRL+ALT+1"
                                      << "Show main window CTRL+ALT+1";
    QTest::newRow("empty text") << 3 << 0 << ""
                                << "Show main window ";
    QTest::newRow("text with %1") << 1 << 3 << "%1"
                                  << "Make screenshot %1";
}

void TestGlobalActions::shortcutTexts()
{
    QFETCH(int, setter);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    GlobalActions actions;
    const std::function<void(GlobalActions &, const QString &)> setters[] = {
        &GlobalActions::setStartStopShortcutText, &GlobalActions::setScreenshotShortcutText,
        &GlobalActions::setCaptureVideoShortcutText, &GlobalActions::setShowMainWindowShortcutText};
    setters[setter](actions, text);
    for (int i = 0; i < actionRows().size(); ++i) {
        const ActionRow &r = actionRows().at(i);
        QCOMPARE(r.get(actions)->text(), i == row ? expected : QString::fromUtf8(r.initial));
    }
}

void TestGlobalActions::ownsItsActions()
{
    QList<QPointer<QAction>> watched;
    {
        GlobalActions actions;
        for (const ActionRow &r : actionRows())
            watched << r.get(actions);
    }
    for (const QPointer<QAction> &action : qAsConst(watched))
        QVERIFY(action.isNull());
}

QTEST_MAIN(TestGlobalActions)
#include "tst_globalactions.moc"
