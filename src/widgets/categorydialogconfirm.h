#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// Asks a yes/no question on a white card over the dimmed parent window: by
// default "Delete a tag?" or "Delete N tags?", or the caller's text. "YES"
// emits accepted() and leaves the dialog open; "NO", a click outside the
// card or Escape closes it, and it deletes itself.
class CategoryDialogConfirm : public QWidget
{
    Q_OBJECT

public:
    CategoryDialogConfirm(int count, QWidget *parent, const QString &text = QString());

    QFrame *card() const { return m_card; }
    QLabel *messageLabel() const { return m_message; }

signals:
    void accepted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFrame *m_card;
    QLabel *m_message;
};
