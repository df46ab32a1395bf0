#pragma once

#include <QObject>

class CurrentTaskBar;
class QEvent;

namespace Ui {
class MainForm;
}

// Keeps the main form's current-task bar lined up with the page under it:
// the task list or the comments, whose scroll bars come and go; on the
// form's other pages the bar and its line are hidden. It watches the two
// lists' vertical scroll bars. GUI thread only.
class TaskBarPlacement : public QObject
{
    Q_OBJECT

public:
    // The widgets are the form's; parent is the form.
    TaskBarPlacement(Ui::MainForm *ui, CurrentTaskBar *bar, QObject *parent);

    // Lines the bar up with the page shown.
    void align();
    // Another page of the form is shown.
    void onPageChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::MainForm *ui;
    CurrentTaskBar *m_bar;
};
