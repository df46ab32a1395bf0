#include "tasks/currenttaskbarform.h"

#include "tasks/quicklineedit.h"
#include "widgets/clickablelabel.h"
#include "widgets/clickablewidget.h"
#include "widgets/clocklabel.h"
#include "widgets/elidedlabel2.h"
#include "widgets/layoutfence.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>

namespace {

template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

template<typename L> L *namedLayout(L *layout, const char *name)
{
    layout->setObjectName(QLatin1String(name));
    return layout;
}

QFont bold(QFont font)
{
    font.setBold(true);
    font.setWeight(75);
    return font;
}

} // namespace

void CurrentTaskBarForm::setupUi(QWidget *bar)
{
    if (bar->objectName().isEmpty())
        bar->setObjectName(QStringLiteral("CurrentTaskBar"));
    bar->resize(1141, 76);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    horizontalLayout_2 = namedLayout(new QHBoxLayout(bar), "horizontalLayout_2");
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);

    stackedWidget = named(new QStackedWidget(bar), "stackedWidget");
    stackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // The task page.
    pageTasks = named(new QWidget, "pageTasks");
    pageTasks->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    pageTaskLayout = namedLayout(new QHBoxLayout(pageTasks), "pageTaskLayout");
    pageTaskLayout->setSpacing(0);
    pageTaskLayout->setContentsMargins(0, 0, 0, 0);
    startButtonLayout = namedLayout(new QHBoxLayout, "startButtonLayout");
    startButtonLayout->setContentsMargins(-1, -1, 0, -1);
    pageTaskLayout->addLayout(startButtonLayout);

    gridWidget = named(new ClickableWidget(pageTasks), "gridWidget");
    gridLayout = namedLayout(new QGridLayout(gridWidget), "gridLayout");
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    horizontalLayout = namedLayout(new QHBoxLayout, "horizontalLayout");
    horizontalLayout->setSpacing(6);
    projectLogoLabel = named(new QLabel(gridWidget), "projectLogoLabel");
    projectLogoLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    taskNumLabel = named(new ClickableLabel(gridWidget), "taskNumLabel");
    taskNumLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    taskNumLabel->setFont(bold(taskNumLabel->font()));
    taskLabel = named(new ClickableLabel(gridWidget), "taskLabel");
    taskLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    taskLabel->setFont(bold(taskLabel->font()));
    taskLabel->setStyleSheet(QString());
    editNoteButton = named(new QPushButton(gridWidget), "editNoteButton");
    taskEdit = named(new QuickLineEdit(gridWidget), "taskEdit");
    taskEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    horizontalLayout->addWidget(projectLogoLabel, 0);
    horizontalLayout->addWidget(taskNumLabel, 0);
    horizontalLayout->addWidget(taskLabel, 0);
    horizontalLayout->addWidget(editNoteButton, 1);
    horizontalLayout->addWidget(taskEdit, 1);
    horizontalLayout->addItem(new QSpacerItem(40, 0, QSizePolicy::MinimumExpanding));
    horizontalLayout->setStretch(5, 1);
    gridLayout->addLayout(horizontalLayout, 0, 0);

    timesHorizontalLayout = namedLayout(new QHBoxLayout, "timesHorizontalLayout");
    timesHorizontalLayout->setContentsMargins(0, -1, -1, -1);
    bugLabel = named(new ClickableLabel(gridWidget), "bugLabel");
    bugSpacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    taskTimeNameLabel = named(new QLabel(gridWidget), "taskTimeNameLabel");
    taskTimeNameLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    taskTimeLabel = named(new ClockLabel(gridWidget), "taskTimeLabel");
    taskTimeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    slashLabel = named(new QLabel(QStringLiteral("/"), gridWidget), "slashLabel");
    bugTimeLabel = named(new ClockLabel(gridWidget), "bugTimeLabel");
    bugTimeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    timesHorizontalLayout->addWidget(bugLabel);
    timesHorizontalLayout->addItem(bugSpacer);
    timesHorizontalLayout->addWidget(taskTimeNameLabel);
    // The times change every second at the same width: fenced, they repaint
    // without a new layout of the window.
    timesHorizontalLayout->addWidget(new LayoutFence(taskTimeLabel, gridWidget));
    timesHorizontalLayout->addWidget(slashLabel);
    timesHorizontalLayout->addWidget(new LayoutFence(bugTimeLabel, gridWidget));
    timesHorizontalLayout->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding));
    gridLayout->addLayout(timesHorizontalLayout, 1, 0);

    startButtonLayout->addWidget(gridWidget);
    startButtonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding));
    stackedWidget->addWidget(pageTasks);

    // The today page.
    pageNoTasks = named(new QWidget, "pageNoTasks");
    pageNoTasks->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    horizontalLayout_7 = namedLayout(new QHBoxLayout(pageNoTasks), "horizontalLayout_7");
    horizontalLayout_7->setSpacing(0);
    horizontalLayout_7->setContentsMargins(0, 0, 0, 0);
    gridLayout_3 = namedLayout(new QGridLayout, "gridLayout_3");
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(-1, 8, -1, 8);
    horizontalLayout_4 = namedLayout(new QHBoxLayout, "horizontalLayout_4");
    noTasksLabel = named(new ElidedLabel2(pageNoTasks), "noTasksLabel");
    noTasksLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    noTasksLabel->setFont(bold(noTasksLabel->font()));
    noTasksLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalLayout_4->addWidget(noTasksLabel);
    gridLayout_3->addLayout(horizontalLayout_4, 2, 0);
    horizontalLayout_3 = namedLayout(new QHBoxLayout, "horizontalLayout_3");
    horizontalLayout_3->setSpacing(6);
    noPageTimeTodayLabel
        = named(new QLabel(QObject::tr("Time today:"), pageNoTasks), "noPageTimeTodayLabel");
    noPageTimeToday
        = named(new ClockLabel(QStringLiteral("3h 22m"), pageNoTasks), "noPageTimeToday");
    noPageSlash2Label = named(new QLabel(QStringLiteral("/"), pageNoTasks), "noPageSlash2Label");
    noPageBugToday = named(new ClockLabel(QStringLiteral("22m"), pageNoTasks), "noPageBugToday");
    horizontalLayout_3->addWidget(noPageTimeTodayLabel);
    horizontalLayout_3->addWidget(new LayoutFence(noPageTimeToday, pageNoTasks));
    horizontalLayout_3->addWidget(noPageSlash2Label);
    horizontalLayout_3->addWidget(new LayoutFence(noPageBugToday, pageNoTasks));
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding));
    gridLayout_3->addLayout(horizontalLayout_3, 3, 0);
    horizontalLayout_7->addLayout(gridLayout_3);
    notActiveButton
        = named(new QPushButton(QObject::tr("Start working"), pageNoTasks), "notActiveButton");
    notActiveButton->setEnabled(false);
    horizontalLayout_7->addWidget(notActiveButton);
    stackedWidget->addWidget(pageNoTasks);

    horizontalLayout_2->addWidget(stackedWidget);
    stackedWidget->setCurrentIndex(0);
}
