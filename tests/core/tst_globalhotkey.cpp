#include "core/globalhotkey.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>

// Three hot keys, destroyed after each test so the registry starts empty.
class TestGlobalHotKey : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void registration_data();
    void registration();
    void releaseAndTake();
    void releasingAnotherOwnersSequenceIsRefused();
    void registeredShortcutsAreOrdered();
    void keyPress_data();
    void keyPress();
    void releasedHotKeyIgnoresPresses();
    void activationIsLogged();
    void destroyedHotKeyFreesItsSequence();
    void sequenceFromText_data();
    void sequenceFromText();
    void textFromSequence_data();
    void textFromSequence();
    void registryReadFromAnotherThread();

private:
    std::array<std::unique_ptr<GlobalHotKey>, 3> keys;
};

void TestGlobalHotKey::init()
{
    for (auto &key : keys)
        key = std::make_unique<GlobalHotKey>();
    QVERIFY(GlobalHotKey::registeredShortcuts().isEmpty());
}

void TestGlobalHotKey::cleanup()
{
    for (auto &key : keys)
        key.reset();
    QVERIFY(GlobalHotKey::registeredShortcuts().isEmpty());
}

void TestGlobalHotKey::registration_data()
{
    // steps: "<key index>=<text>", applied with setShortcut in order.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("shortcuts"); // final text of keys 0, 1, 2
    QTest::addColumn<QList<bool>>("registered");

    QTest::newRow("first owner keeps a sequence")
        << QStringList {"0=CTRL+ALT+W", "1=CTRL+ALT+W"} << QList<bool> {true, false}
        << QStringList {"CTRL+ALT+W", "", ""} << QList<bool> {true, false, false};
    QTest::newRow("refused change keeps the old registration")
        << QStringList {"0=ALT+1", "1=ALT+R", "1=ALT+1"} << QList<bool> {true, true, false}
        << QStringList {"ALT+1", "ALT+R", ""} << QList<bool> {true, true, false};
    QTest::newRow("moving frees the old sequence")
        << QStringList {"0=ALT+1", "0=ALT+2", "1=ALT+1"} << QList<bool> {true, true, true}
        << QStringList {"ALT+2", "ALT+1", ""} << QList<bool> {true, true, false};
    QTest::newRow("same text again")
        << QStringList {"0=CTRL+ALT+Q", "0=CTRL+ALT+Q"} << QList<bool> {true, true}
        << QStringList {"CTRL+ALT+Q", "", ""} << QList<bool> {true, false, false};
    QTest::newRow("non-ASCII text")
        << QStringList {"0=ALT+1", "0=ALT+É"} << QList<bool> {true, false}
        << QStringList {"ALT+1", "", ""} << QList<bool> {true, false, false};
    QTest::newRow("empty text") << QStringList {"0=ALT+1", "0="} << QList<bool> {true, false}
                                << QStringList {"ALT+1", "", ""}
                                << QList<bool> {true, false, false};
    QTest::newRow("no key in text") << QStringList {"0=CTRL+ALT+", "1=CTRL+FOO", "2=HYPER+W"}
                                    << QList<bool> {false, false, false} << QStringList {"", "", ""}
                                    << QList<bool> {false, false, false};
    QTest::newRow("modifier order and spelling do not matter")
        << QStringList {"0=CTRL+SHIFT+W", "1=Shift+Ctrl+W", "2=ctrl+shift+w"}
        << QList<bool> {true, false, false} << QStringList {"CTRL+SHIFT+W", "", ""}
        << QList<bool> {true, false, false};
    QTest::newRow("SUPER is Meta")
        << QStringList {"0=META+W", "1=SUPER+W"} << QList<bool> {true, false}
        << QStringList {"META+W", "", ""} << QList<bool> {true, false, false};
    QTest::newRow("ALTGR is not ALT")
        << QStringList {"0=ALT+X", "1=ALTGR+X", "2=X"} << QList<bool> {true, true, true}
        << QStringList {"ALT+X", "ALTGR+X", "X"} << QList<bool> {true, true, true};
    QTest::newRow("extra modifier is another sequence")
        << QStringList {"0=CTRL+ALT+W", "1=CTRL+ALT+SHIFT+W"} << QList<bool> {true, true}
        << QStringList {"CTRL+ALT+W", "CTRL+ALT+SHIFT+W", ""} << QList<bool> {true, true, false};
}

void TestGlobalHotKey::registration()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, shortcuts);
    QFETCH(QList<bool>, registered);

    QList<bool> actual;
    for (const QString &step : steps) {
        const int index = step.section(QLatin1Char('='), 0, 0).toInt();
        actual << keys[index]->setShortcut(step.section(QLatin1Char('='), 1));
    }
    QCOMPARE(actual, answers);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(keys[i]->shortcut(), shortcuts.at(i));
        QCOMPARE(keys[i]->isRegistered(), registered.at(i));
    }
    QCOMPARE(GlobalHotKey::registeredShortcuts().size(), int(registered.count(true)));
}

void TestGlobalHotKey::releaseAndTake()
{
    QVERIFY(!keys[0]->setRegistered(true)); // no text yet
    QVERIFY(keys[0]->setShortcut(QStringLiteral("ALT+1")));
    QVERIFY(keys[0]->setRegistered(false));
    QVERIFY(!keys[0]->isRegistered());
    QVERIFY(GlobalHotKey::registeredShortcuts().isEmpty());
    QCOMPARE(keys[0]->shortcut(), QStringLiteral("ALT+1"));

    // While released, another hot key may take the sequence...
    QVERIFY(keys[1]->setShortcut(QStringLiteral("ALT+1")));
    QVERIFY(!keys[0]->setRegistered(true));
    QVERIFY(!keys[0]->isRegistered());
    // ...and after it moves on, the first takes it back.
    QVERIFY(keys[1]->setShortcut(QStringLiteral("ALT+2")));
    QVERIFY(keys[0]->setRegistered(true));
    QVERIFY(keys[0]->setRegistered(true)); // taking twice keeps it
    QCOMPARE(GlobalHotKey::registeredShortcuts().size(), 2);
}

void TestGlobalHotKey::releasingAnotherOwnersSequenceIsRefused()
{
    QVERIFY(keys[0]->setShortcut(QStringLiteral("ALT+1")));
    QVERIFY(keys[1]->setShortcut(QStringLiteral("ALT+2")));
    QVERIFY(keys[1]->setRegistered(false));
    QVERIFY(keys[1]->setShortcut(QStringLiteral("ALT+3")));
    // keys[2] names ALT+1 without holding it: it cannot release keys[0].
    QVERIFY(!keys[2]->setShortcut(QStringLiteral("ALT+1")));
    QVERIFY(keys[2]->setShortcut(QStringLiteral("ALT+4")));
    QVERIFY(keys[2]->setRegistered(false));
    QVERIFY(keys[0]->isRegistered());
    const QList<QKeySequence> expected {QKeySequence(QStringLiteral("Alt+1")),
                                        QKeySequence(QStringLiteral("Alt+3"))};
    QCOMPARE(GlobalHotKey::registeredShortcuts(), expected);
}

void TestGlobalHotKey::registeredShortcutsAreOrdered()
{
    QVERIFY(keys[0]->setShortcut(QStringLiteral("CTRL+ALT+W")));
    QVERIFY(keys[1]->setShortcut(QStringLiteral("ALT+1")));
    QVERIFY(keys[2]->setShortcut(QStringLiteral("CTRL+SHIFT+`")));
    QList<QKeySequence> expected {QKeySequence(QStringLiteral("Ctrl+Alt+W")),
                                  QKeySequence(QStringLiteral("Alt+1")),
                                  QKeySequence(QStringLiteral("Ctrl+Shift+`"))};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(GlobalHotKey::registeredShortcuts(), expected);
}

void TestGlobalHotKey::keyPress_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("fires");
    QTest::newRow("exact") << "CTRL+ALT+W"
                           << "CTRL+ALT+W" << true;
    QTest::newRow("extra modifier") << "CTRL+ALT+W"
                                    << "CTRL+ALT+SHIFT+W" << false;
    QTest::newRow("missing modifier") << "CTRL+ALT+W"
                                      << "CTRL+W" << false;
    QTest::newRow("other key") << "CTRL+ALT+W"
                               << "CTRL+ALT+Q" << false;
    QTest::newRow("bare key") << "CTRL+ALT+W"
                              << "W" << false;
    QTest::newRow("digit") << "ALT+1"
                           << "ALT+1" << true;
    QTest::newRow("backtick") << "CTRL+SHIFT+`"
                              << "CTRL+SHIFT+`" << true;
    QTest::newRow("hook's modifier order") << "ALT+SHIFT+R"
                                           << "ALT+SHIFT+R" << true;
    QTest::newRow("Meta hot key, SUPER pressed") << "META+W"
                                                 << "SUPER+W" << true;
    QTest::newRow("Meta hot key, SUPER with CTRL") << "CTRL+META+W"
                                                   << "CTRL+SUPER+W" << true;
    QTest::newRow("Meta hot key, ALT pressed") << "META+W"
                                               << "ALT+W" << false;
    QTest::newRow("SUPER hot key") << "SUPER+E"
                                   << "SUPER+E" << true;
    QTest::newRow("AltGr hot key") << "ALTGR+X"
                                   << "ALTGR+X" << true;
    QTest::newRow("AltGr hot key, ALT pressed") << "ALTGR+X"
                                                << "ALT+X" << false;
    QTest::newRow("Alt hot key, ALTGR pressed") << "ALT+X"
                                                << "ALTGR+X" << false;
    QTest::newRow("AltGr with SHIFT") << "SHIFT+ALTGR+X"
                                      << "SHIFT+ALTGR+X" << true;
    QTest::newRow("unreadable press") << "CTRL+ALT+W"
                                      << "CTRL+ALT+" << false;
    QTest::newRow("empty press") << "CTRL+ALT+W"
                                 << "" << false;
}

void TestGlobalHotKey::keyPress()
{
    QFETCH(QString, shortcut);
    QFETCH(QString, pressed);
    QFETCH(bool, fires);
    QVERIFY(keys[0]->setShortcut(shortcut));
    QSignalSpy activated(keys[0].get(), &GlobalHotKey::activated);
    QSignalSpy others(keys[1].get(), &GlobalHotKey::activated);
    QVERIFY(keys[1]->setShortcut(QStringLiteral("CTRL+ALT+SHIFT+F12")));
    GlobalHotKey::dispatchKeyPress(pressed);
    QCOMPARE(activated.count(), fires ? 1 : 0);
    QCOMPARE(others.count(), 0);
}

void TestGlobalHotKey::releasedHotKeyIgnoresPresses()
{
    QVERIFY(keys[0]->setShortcut(QStringLiteral("CTRL+ALT+W")));
    QSignalSpy activated(keys[0].get(), &GlobalHotKey::activated);
    QVERIFY(keys[0]->setRegistered(false));
    GlobalHotKey::dispatchKeyPress(QStringLiteral("CTRL+ALT+W"));
    QCOMPARE(activated.count(), 0);
    QVERIFY(keys[0]->setRegistered(true));
    GlobalHotKey::dispatchKeyPress(QStringLiteral("CTRL+ALT+W"));
    QCOMPARE(activated.count(), 1);
}

void TestGlobalHotKey::activationIsLogged()
{
    QVERIFY(keys[0]->setShortcut(QStringLiteral("META+W")));
    QTest::ignoreMessage(QtInfoMsg, "global hotkey: META+W");
    GlobalHotKey::dispatchKeyPress(QStringLiteral("SUPER+W"));
}

void TestGlobalHotKey::destroyedHotKeyFreesItsSequence()
{
    QVERIFY(keys[0]->setShortcut(QStringLiteral("ALT+1")));
    keys[0].reset();
    QVERIFY(GlobalHotKey::registeredShortcuts().isEmpty());
    GlobalHotKey::dispatchKeyPress(QStringLiteral("ALT+1")); // must not reach the dead object
    QVERIFY(keys[1]->setShortcut(QStringLiteral("ALT+1")));
}

void TestGlobalHotKey::sequenceFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("expected");
    QTest::newRow("portable") << "CTRL+ALT+W" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W);
    QTest::newRow("Qt's spelling") << "Ctrl+Alt+W" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W);
    QTest::newRow("SUPER") << "SUPER+W" << QKeySequence(Qt::META | Qt::Key_W);
    QTest::newRow("ALTGR") << "ALTGR+X" << QKeySequence(int(Qt::GroupSwitchModifier) | Qt::Key_X);
    QTest::newRow("plus key") << "CTRL++" << QKeySequence(Qt::CTRL | Qt::Key_Plus);
    QTest::newRow("named key") << "CTRL+ENTER" << QKeySequence(Qt::CTRL | Qt::Key_Enter);
    QTest::newRow("function key") << "SHIFT+F5" << QKeySequence(Qt::SHIFT | Qt::Key_F5);
    QTest::newRow("two chords") << "CTRL+K, CTRL+W"
                                << QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_W);
    QTest::newRow("modifiers only") << "CTRL+ALT+" << QKeySequence();
    QTest::newRow("unknown modifier") << "HYPER+W" << QKeySequence();
    QTest::newRow("unknown key") << "CTRL+NOSUCHKEY" << QKeySequence();
    QTest::newRow("five chords") << "A, B, C, D, E" << QKeySequence();
    QTest::newRow("empty") << "" << QKeySequence();
}

void TestGlobalHotKey::sequenceFromText()
{
    QFETCH(QString, text);
    QFETCH(QKeySequence, expected);
    QCOMPARE(GlobalHotKey::sequenceFromText(text), expected);
}

void TestGlobalHotKey::textFromSequence_data()
{
    QTest::addColumn<QKeySequence>("sequence");
    QTest::addColumn<QString>("text");
    QTest::newRow("modifiers in Qt's order")
        << QKeySequence(Qt::META | Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_W)
        << "Meta+Ctrl+Alt+Shift+W";
    QTest::newRow("AltGr") << QKeySequence(int(Qt::GroupSwitchModifier) | Qt::Key_X) << "AltGr+X";
    QTest::newRow("Ctrl and AltGr")
        << QKeySequence(int(Qt::GroupSwitchModifier) | Qt::CTRL | Qt::Key_F5) << "Ctrl+AltGr+F5";
    QTest::newRow("AltGr and the plus key")
        << QKeySequence(int(Qt::GroupSwitchModifier) | Qt::Key_Plus) << "AltGr++";
    QTest::newRow("two chords") << QKeySequence(Qt::CTRL | Qt::Key_K,
                                                int(Qt::GroupSwitchModifier) | Qt::Key_W)
                                << "Ctrl+K, AltGr+W";
    QTest::newRow("empty") << QKeySequence() << "";
}

// Every text reads back as the sequence it was written from, in the upper
// case the settings register as well.
void TestGlobalHotKey::textFromSequence()
{
    QFETCH(QKeySequence, sequence);
    QFETCH(QString, text);
    QCOMPARE(GlobalHotKey::textFromSequence(sequence), text);
    QCOMPARE(GlobalHotKey::sequenceFromText(text), sequence);
    QCOMPARE(GlobalHotKey::sequenceFromText(text.toUpper()), sequence);
}

void TestGlobalHotKey::registryReadFromAnotherThread()
{
    // The input hook's thread reads the registry on every key press while
    // the GUI thread changes it.
    std::atomic_bool done {false};
    std::atomic_int reads {0};
    QThread *hook = QThread::create([&] {
        while (!done) {
            const QList<QKeySequence> held = GlobalHotKey::registeredShortcuts();
            QVERIFY(held.size() <= 2);
            ++reads;
        }
    });
    hook->start();
    for (int i = 0; i < 2000 || reads < 100; ++i) {
        QVERIFY(keys[0]->setShortcut(i % 2 ? QStringLiteral("ALT+1") : QStringLiteral("ALT+2")));
        QVERIFY(keys[1]->setRegistered(false) || keys[1]->shortcut().isEmpty());
        QVERIFY(keys[1]->setShortcut(QStringLiteral("CTRL+%1").arg(i % 10)));
    }
    done = true;
    QVERIFY(hook->wait(5000));
    delete hook;
}

QTEST_GUILESS_MAIN(TestGlobalHotKey)
#include "tst_globalhotkey.moc"
