#include "keysequenceeditfocused.h"

#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "tracking/keymouseeventstracker.h"

#include <QDebug>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStringList>

#include <cmath>

namespace {

const QString kGreyStyle = QStringLiteral("color: gray; background: white;");
const QString kBlackStyle = QStringLiteral("color: black; background: white;");

// The hook reports a modifier pressed alone by its own name ("CTRL",
// "CTRL+SHIFT"); that is the start of a combination, not a refused one.
bool isModifierAlone(const QString &combination)
{
    static const QStringList modifiers
        = {QStringLiteral("CTRL"),  QStringLiteral("ALT"),  QStringLiteral("SHIFT"),
           QStringLiteral("SUPER"), QStringLiteral("META"), QStringLiteral("ALTGR")};
    return modifiers.contains(combination.section(QLatin1Char('+'), -1), Qt::CaseInsensitive);
}

} // namespace

QString KeySequenceEditFocused::prompt()
{
    return QStringLiteral("[ Key or esc to cancel ]");
}

KeySequenceEditFocused::KeySequenceEditFocused(QWidget *parent)
    : QLineEdit(parent)
{
    setCursor(Qt::IBeamCursor);
    // No selection: the text is a display, not something to edit.
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (hasSelectedText())
            setSelection(0, 0);
    });
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    const QSize promptSize = fontMetrics().size(Qt::TextSingleLine, prompt());
    setMinimumSize(int(std::lround(promptSize.width() * 1.25)),
                   int(std::lround(promptSize.height() * 1.25)));
    setMinimumHeight(int(Globals::instance().settings()->scaleFactor() / 100.0 * 32));
    connect(KeyMouseEventsTracker::instance(), &KeyMouseEventsTracker::keyPressed, this,
            &KeySequenceEditFocused::onGlobalKeyPressed);
    connect(this, &QLineEdit::textChanged, this, &KeySequenceEditFocused::onTextChanged);
}

// Shown in the form the hot-key registry reads back, AltGr included.
void KeySequenceEditFocused::setKeySequence(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return;
    m_sequence = sequence;
    setStyleSheet(kBlackStyle);
    setText(GlobalHotKey::textFromSequence(sequence));
}

void KeySequenceEditFocused::showPrompt()
{
    setText(prompt());
    setStyleSheet(kGreyStyle);
    setAlignment(Qt::AlignCenter);
}

void KeySequenceEditFocused::restoreSaved()
{
    setKeySequence(m_savedSequence);
    setAlignment(Qt::AlignCenter);
}

void KeySequenceEditFocused::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    setText(prompt());
    setStyleSheet(kGreyStyle);
    setReadOnly(true);
    m_capturing = true;
    m_savedSequence = m_sequence;
    setAlignment(Qt::AlignCenter);
    emit focusIn();
}

// The combination is read the way the hot-key registry reads it (SUPER is
// Meta, ALTGR the group switch), so a captured shortcut is one that fires.
// A text the registry cannot read (a modifier alone, an unnamed key) is
// refused and changes nothing.
void KeySequenceEditFocused::onGlobalKeyPressed(const QString &combination)
{
    if (!m_capturing)
        return;
    if (combination.contains(QLatin1String("Esc"), Qt::CaseInsensitive))
        return;
    const QKeySequence sequence = GlobalHotKey::sequenceFromText(combination);
    if (sequence.isEmpty()) {
        if (!isModifierAlone(combination))
            qInfo().noquote() << "KeySequenceEditFocused: not usable as a hot key:" << combination;
        return;
    }
    setStyleSheet(kBlackStyle);
    setKeySequence(sequence);
    setAlignment(Qt::AlignCenter);
}

void KeySequenceEditFocused::onTextChanged(const QString &text)
{
    if (!text.isEmpty() && text != prompt() && !m_savedSequence.isEmpty() && m_capturing)
        clearFocus();
}

void KeySequenceEditFocused::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        event->ignore();
        return;
    }
    if (!text().contains(prompt())) {
        showPrompt();
    } else {
        restoreSaved();
        clearFocus();
    }
    event->accept();
}

void KeySequenceEditFocused::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (text().contains(prompt())) {
        setStyleSheet(kBlackStyle);
        restoreSaved();
    }
    setReadOnly(false);
    m_capturing = false;
    emit focusOut();
}
