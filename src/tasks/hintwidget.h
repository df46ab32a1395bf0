#pragma once

#include <QFrame>

class ClickableLabel;
class QHBoxLayout;
class QLabel;

// The closable tip bubble of the task list: one line of rich text, picked at
// random from the program's usage tips, and a close glyph. The list shows it
// as a row of its own while hints are enabled; closing it hides it until the
// settings switch hints on again or a new main form is built.
class HintWidget : public QFrame
{
    Q_OBJECT

public:
    explicit HintWidget(QWidget *parent = nullptr);

    // Picks a tip when the bubble has none and hints are enabled, and fits
    // the bubble to it; otherwise keeps what is shown.
    void updateHint();
    bool isHintEnabled() const { return m_hintEnabled; }
    // Shows the bubble when on, hides it when off.
    void setHintEnabled(bool enabled);
    // Forgets the tip, so that the next updateHint() picks a new one.
    void clearHint();

signals:
    // The user closed the bubble.
    void hintUpdated();

private:
    void onCloseClicked();

    QHBoxLayout *m_layout = nullptr;
    QLabel *m_hint = nullptr;
    ClickableLabel *m_closeButton = nullptr;
    bool m_hintEnabled = true;
};
