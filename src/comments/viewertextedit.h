#pragma once

#include <QString>
#include <QTextEdit>

// The caption editor under an attachment preview: borderless, one line
// high plus a little until its text needs more, never lower; Return hands
// the focus back to the comment text.
class ViewerTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int PendingTextDelayMs = 100;

    explicit ViewerTextEdit(QWidget *parent = nullptr);

    // Set 100 ms after the first show.
    void setPendingText(const QString &text) { pendingText = text; }
    int lineHeight() const { return m_lineHeight; }

signals:
    void heightChanged();
    void lostFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followText();

    bool firstShowPending = true;
    QString pendingText;
    int m_lineHeight = 0;
};
