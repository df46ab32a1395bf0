#pragma once

class ClickableLabel;
class ClickableWidget;
class ClockLabel;
class ElidedLabel2;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QWidget;
class QuickLineEdit;

// The widget tree of the current-task bar, with the fixed object names the
// rest of the program and the tests look for. Built once by setupUi; the
// widgets belong to the bar.
struct CurrentTaskBarForm
{
    void setupUi(QWidget *bar);

    QHBoxLayout *horizontalLayout_2 = nullptr;
    QStackedWidget *stackedWidget = nullptr;

    QWidget *pageTasks = nullptr;
    QHBoxLayout *pageTaskLayout = nullptr;
    QHBoxLayout *startButtonLayout = nullptr;
    ClickableWidget *gridWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *projectLogoLabel = nullptr;
    ClickableLabel *taskNumLabel = nullptr;
    ClickableLabel *taskLabel = nullptr;
    QPushButton *editNoteButton = nullptr;
    QuickLineEdit *taskEdit = nullptr;
    QHBoxLayout *timesHorizontalLayout = nullptr;
    ClickableLabel *bugLabel = nullptr;
    QSpacerItem *bugSpacer = nullptr;
    QLabel *taskTimeNameLabel = nullptr;
    ClockLabel *taskTimeLabel = nullptr;
    QLabel *slashLabel = nullptr;
    ClockLabel *bugTimeLabel = nullptr;

    QWidget *pageNoTasks = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    ElidedLabel2 *noTasksLabel = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *noPageTimeTodayLabel = nullptr;
    ClockLabel *noPageTimeToday = nullptr;
    QLabel *noPageSlash2Label = nullptr;
    ClockLabel *noPageBugToday = nullptr;
    QPushButton *notActiveButton = nullptr;
};
