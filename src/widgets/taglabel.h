#pragma once

#include <QFrame>
#include <QString>

class QLabel;

// A small chip that shows one tag name in bold blue followed by " >". Under
// the pointer the arrow gives way to a cross and the chip turns light grey;
// a left click emits clicked() and hides the chip. Tag names come from other
// users and are shown as plain text.
class TagLabel : public QFrame
{
    Q_OBJECT

public:
    explicit TagLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void hideArrow();
    void showArrow();

signals:
    void clicked();
    void mouseLeaved();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_text;
    QLabel *m_textLabel;
    QLabel *m_crossLabel;
    QLabel *m_arrowLabel;
};
