#pragma once

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

class GlobalHotKey;
class QKeyEvent;

// Which hot key holds which sequence: the hub keeps the one of the process.
// Changed on the GUI thread only; the lock lets the input hook's thread read
// it.
struct HotKeyRegistry
{
    QMutex mutex;
    QMap<QKeySequence, GlobalHotKey *> owners;
};

// One global shortcut of the program. It grabs nothing from the desktop: it
// watches the key presses that the process-wide input hook reports and emits
// activated() when a pressed sequence equals its own. A process-wide
// registry gives every key sequence at most one owner.
//
// Key-sequence texts name the modifiers as the input hook does ("CTRL",
// "ALT", "SHIFT", "SUPER", "ALTGR", each followed by "+") or as
// QKeySequence writes them ("Ctrl", "Meta", ...), then the key: CTRL+ALT+W.
//
// GUI thread only, except registeredShortcuts(), which any thread may call.
class GlobalHotKey : public QObject
{
    Q_OBJECT

public:
    explicit GlobalHotKey(QObject *parent = nullptr);
    // Releases the sequence this hot key holds.
    ~GlobalHotKey() override;

    QString shortcut() const { return m_shortcut; }
    bool isRegistered() const { return m_registered; }

    // Moves the registration to text. False (and nothing changed) when text
    // is empty, not ASCII, not a key sequence, or held by another hot key.
    bool setShortcut(const QString &text);
    // Takes (true) or releases (false) the registry entry of the current
    // shortcut. False when the text cannot be taken or another hot key holds
    // the sequence; nothing changes then.
    bool setRegistered(bool on);

    // The sequences held in the registry, in key-sequence order.
    static QList<QKeySequence> registeredShortcuts();
    // Whether a key press that a widget received is the sequence of a
    // registered hot key: such a press is the hot key's, not the widget's.
    static bool isHotKeyPress(const QKeyEvent *event);
    // The sequence a key-sequence text stands for; an empty sequence when
    // the text does not name one. SUPER is the Meta key, ALTGR the AltGr
    // (group switch) modifier.
    static QKeySequence sequenceFromText(const QString &text);
    // The text of a sequence that sequenceFromText() reads back: Qt's
    // portable form ("Ctrl+Alt+W"), with "AltGr" among the modifiers of a
    // key that has the group switch, which Qt cannot write.
    static QString textFromSequence(const QKeySequence &sequence);

    // Handles one key press reported by the input hook, as the text of its
    // key sequence: the hot key that holds that sequence is activated. Fed
    // by the key-press signal of the activity tracker.
    static void dispatchKeyPress(const QString &pressedText);

signals:
    void activated();

private:
    void release();

    QString m_shortcut;
    // The sequence held while registered: releasing it parses no text, so
    // the hub's hot keys can let go while the process exits.
    QKeySequence m_sequence;
    bool m_registered = false;
};
