#include "globalhotkey.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>

namespace {

using Registry = HotKeyRegistry;

// The hub's: its own hot keys let go of their sequences in its destructor,
// before its members go.
Registry &registry()
{
    return Globals::instance().tables().hotKeys;
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 127; });
}

int modifierOf(const QString &token)
{
    static const QMap<QString, int> modifiers = {
        {QStringLiteral("CTRL"), Qt::ControlModifier},
        {QStringLiteral("ALT"), Qt::AltModifier},
        {QStringLiteral("SHIFT"), Qt::ShiftModifier},
        {QStringLiteral("META"), Qt::MetaModifier},
        {QStringLiteral("SUPER"), Qt::MetaModifier},
        {QStringLiteral("ALTGR"), Qt::GroupSwitchModifier},
        {QStringLiteral("NUM"), Qt::KeypadModifier},
    };
    return modifiers.value(token.toUpper(), 0);
}

// One key with its modifiers ("CTRL+ALT+W"), or 0 when the text names none.
int keyCombination(QString chord)
{
    int modifiers = 0;
    for (;;) {
        const int plus = chord.indexOf(QLatin1Char('+'));
        // A "+" at the start or the end is the plus key itself.
        if (plus <= 0 || plus == chord.size() - 1)
            break;
        const int modifier = modifierOf(chord.left(plus));
        if (!modifier)
            break;
        modifiers |= modifier;
        chord.remove(0, plus + 1);
    }
    if (chord.isEmpty())
        return 0;
    const QKeySequence key = QKeySequence::fromString(chord, QKeySequence::PortableText);
    if (key.count() != 1)
        return 0;
    const int code = key[0];
    if (code == Qt::Key_unknown || (code & int(Qt::KeyboardModifierMask)) != 0)
        return 0;
    return modifiers | code;
}

} // namespace

GlobalHotKey::GlobalHotKey(QObject *parent)
    : QObject(parent)
{ }

GlobalHotKey::~GlobalHotKey()
{
    if (m_registered)
        release();
}

QKeySequence GlobalHotKey::sequenceFromText(const QString &text)
{
    const QStringList chords = text.split(QStringLiteral(", "));
    if (chords.size() > 4)
        return {};
    int keys[4] = {0, 0, 0, 0};
    for (int i = 0; i < chords.size(); ++i) {
        keys[i] = keyCombination(chords.at(i).trimmed());
        if (!keys[i])
            return {};
    }
    return QKeySequence(keys[0], keys[1], keys[2], keys[3]);
}

QString GlobalHotKey::textFromSequence(const QKeySequence &sequence)
{
    QStringList chords;
    for (int i = 0; i < sequence.count(); ++i) {
        const int key = sequence[uint(i)];
        if (!(key & Qt::GroupSwitchModifier)) {
            chords << QKeySequence(key).toString(QKeySequence::PortableText);
            continue;
        }
        const QString withoutGroup = QKeySequence(key & ~int(Qt::GroupSwitchModifier))
                                         .toString(QKeySequence::PortableText);
        const QString keyName = QKeySequence(key & ~int(Qt::KeyboardModifierMask))
                                    .toString(QKeySequence::PortableText);
        chords << withoutGroup.left(withoutGroup.size() - keyName.size()) + QStringLiteral("AltGr+")
                + keyName;
    }
    return chords.join(QStringLiteral(", "));
}

bool GlobalHotKey::setRegistered(bool on)
{
    if (m_shortcut.isEmpty() || !isAscii(m_shortcut))
        return false;
    const QKeySequence sequence = sequenceFromText(m_shortcut);
    if (sequence.isEmpty())
        return false;

    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.owners.constFind(sequence);
    if (it != r.owners.cend() && it.value() != this)
        return false;
    if (on)
        r.owners.insert(sequence, this);
    else
        r.owners.remove(sequence);
    m_sequence = on ? sequence : QKeySequence();
    m_registered = on;
    return true;
}

void GlobalHotKey::release()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.owners.constFind(m_sequence);
    if (it != r.owners.cend() && it.value() == this)
        r.owners.remove(m_sequence);
    m_sequence = QKeySequence();
    m_registered = false;
}

bool GlobalHotKey::setShortcut(const QString &text)
{
    const QString previous = m_shortcut;
    const bool wasRegistered = m_registered;
    if (wasRegistered)
        setRegistered(false);

    m_shortcut = text;
    if (setRegistered(true))
        return true;

    m_shortcut = previous;
    if (wasRegistered)
        setRegistered(true);
    return false;
}

QList<QKeySequence> GlobalHotKey::registeredShortcuts()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.owners.keys();
}

bool GlobalHotKey::isHotKeyPress(const QKeyEvent *event)
{
    const int key = event->key();
    if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Shift || key == Qt::Key_Control
        || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return false;
    const QKeySequence pressed(key | int(event->modifiers() & ~Qt::KeypadModifier));
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    for (auto it = r.owners.cbegin(); it != r.owners.cend(); ++it)
        if (it.key().matches(pressed) == QKeySequence::ExactMatch)
            return true;
    return false;
}

void GlobalHotKey::dispatchKeyPress(const QString &pressedText)
{
    const QKeySequence pressed = sequenceFromText(pressedText);
    if (pressed.isEmpty())
        return;
    GlobalHotKey *owner = nullptr;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        owner = r.owners.value(pressed, nullptr);
    }
    if (!owner || !owner->m_registered)
        return;
    qInfo().noquote() << "global hotkey:" << owner->m_shortcut;
    emit owner->activated();
}
