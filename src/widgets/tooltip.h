#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

// Replaces the system tool tip of an item view: installed on the view's
// viewport, it shows the row's tool-tip text in a styled label (object name
// "projectToolTip") beside the hovered row, placed in the host widget's
// coordinates. A row without text shows nothing; leaving the viewport hides
// the label.
class ToolTip : public QObject
{
    Q_OBJECT

public:
    ToolTip(QWidget *host, QObject *parent = nullptr);
    ~ToolTip() override;

    QLabel *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_host;
    QPointer<QLabel> m_label;
};
