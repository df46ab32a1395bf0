#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;

// A small bubble at the bottom right of the screen under the pointer that
// tells the user what an action did where nothing else shows it (a saved
// screenshot or recording, a picture put on the clipboard): a bold title and
// one line of text, such as the path of the file. It takes no focus, goes
// after a few seconds or on a click, and is painted opaque, so that it looks
// the same with or without a compositing manager.
class NoticeBubble : public QFrame
{
    Q_OBJECT

public:
    explicit NoticeBubble(QWidget *parent = nullptr);

    // Shows title and text (plain text), replacing a notice still shown,
    // for displayMs milliseconds.
    void showNotice(const QString &title, const QString &text, int displayMs = 6000);
    QString title() const;
    QString text() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QTimer m_hideTimer;
};
