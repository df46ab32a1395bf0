#pragma once

#include <QKeySequence>
#include <QLineEdit>

// The field in which the user sets a global hot key. While it has focus it
// captures: it shows a grey prompt and takes the next combination that the
// system-wide input hook reports (not the key events Qt delivers here).
// Escape, handled here, shows the prompt again or cancels. The owner reads
// keySequence() when editing ends.
class KeySequenceEditFocused : public QLineEdit
{
    Q_OBJECT

public:
    explicit KeySequenceEditFocused(QWidget *parent = nullptr);

    // An empty sequence is ignored.
    void setKeySequence(const QKeySequence &sequence);
    QKeySequence keySequence() const { return m_sequence; }
    bool isCapturing() const { return m_capturing; }

    static QString prompt();

signals:
    void focusIn();
    void focusOut();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onGlobalKeyPressed(const QString &combination);
    void onTextChanged(const QString &text);
    void showPrompt();
    void restoreSaved();

    bool m_capturing = false;
    QKeySequence m_sequence;
    QKeySequence m_savedSequence;
};
