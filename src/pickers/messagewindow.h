#pragma once

#include <QFrame>

class ClickableLabel;
class QLabel;

// A small pop-up with an error text (shown as plain text) and a close mark.
class MessageWindow : public QFrame
{
    Q_OBJECT

public:
    MessageWindow(const QString &text, QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_text; }
    ClickableLabel *closeButton() const { return m_close; }

private:
    QLabel *m_text;
    ClickableLabel *m_close;
};
