#pragma once

#include <QFrame>
#include <QPointer>

// A frame used as a hover pop-up for an anchor widget: it hides itself when
// the pointer leaves it.
class ToolTipWidget : public QFrame
{
    Q_OBJECT

public:
    ToolTipWidget(QWidget *anchor, QWidget *parent);

    QWidget *anchor() const { return m_anchor; }

protected:
    void leaveEvent(QEvent *event) override;

private:
    QPointer<QWidget> m_anchor;
};
