#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class ClickableLabel;
class ToolTipWidget;
class QWidget;

// The send-mode pop-up of the comment editor's send button: installed on
// the button, its tool-tip request opens two choices, "SEND BY ENTER" and
// "SEND BY CTRL+ENTER", above the button's right end. A click makes that
// key the one that sends a comment, through the comment editor registered
// in the hub; the chosen one is drawn in red. The pop-up closes when the
// pointer leaves the button for anywhere but the pop-up, or leaves the
// pop-up.
class SendButtonToolTip : public QObject
{
    Q_OBJECT

public:
    SendButtonToolTip(QWidget *host, QWidget *sendButton, QObject *parent = nullptr);
    ~SendButtonToolTip() override;

    ToolTipWidget *popup() const { return m_popup; }
    ClickableLabel *enterOption() const { return m_enterOption; }
    ClickableLabel *ctrlEnterOption() const { return m_ctrlEnterOption; }
    QKeySequence currentSequence() const { return m_currentSequence; }

    static const QColor activeColor;

public slots:
    void onSendByEnterClicked();
    void onSendByCtrlEnterClicked();
    void updateActiveSelection();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QKeySequence &sequence);
    void showPopup(QWidget *button);

    QWidget *m_host;
    QWidget *m_sendButton;
    QPointer<ToolTipWidget> m_popup;
    ClickableLabel *m_enterOption;
    ClickableLabel *m_ctrlEnterOption;
    QKeySequence m_currentSequence;
};
