#include "mainwindow/mainwindowui.h"

#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

void MainWindowUi::setupUi(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(640, 480);
    auto *central = new QWidget(window);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *layout = new QVBoxLayout(central);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    headerLine = new QFrame(central);
    headerLine->setObjectName(QStringLiteral("headerLine"));
    headerLine->setFrameShape(QFrame::Box);
    headerLine->setFrameShadow(QFrame::Plain);
    const int line = qMax(1, px1);
    headerLine->setLineWidth(line);
    headerLine->setFixedHeight(line);
    headerLine->hide();
    layout->addWidget(headerLine);

    stackedWidget = new QStackedWidget(central);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setLineWidth(0);
    checkingAuthenticationPage = new QWidget;
    checkingAuthenticationPage->setObjectName(QStringLiteral("checkingAuthenticationPage"));
    auto *grid = new QGridLayout(checkingAuthenticationPage);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    checkingAuthenticationLabel = new QLabel(checkingAuthenticationPage);
    checkingAuthenticationLabel->setObjectName(QStringLiteral("checkingAuthenticationLabel"));
    checkingAuthenticationLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(checkingAuthenticationLabel, 0, 0);
    stackedWidget->addWidget(checkingAuthenticationPage);
    layout->addWidget(stackedWidget);

    statusWidget = new QWidget(central);
    statusWidget->setObjectName(QStringLiteral("statusWidget"));
    statusWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *statusLayout = new QHBoxLayout(statusWidget);
    statusLayout->setObjectName(QStringLiteral("horizontalLayout"));
    statusLayout->setSpacing(6);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(statusWidget);
    inner->setObjectName(QStringLiteral("widget"));
    auto *innerLayout = new QHBoxLayout(inner);
    innerLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    innerLayout->setSpacing(6);
    innerLayout->setContentsMargins(0, 0, 0,
                                    window->style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    updateLabel = new ClickableLabel(inner);
    updateLabel->setObjectName(QStringLiteral("updateLabel"));
    updateLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    updateLabel->setTextColor(Qt::blue);
    updateLabel->setClickable(false);
    updateLabel->hide();
    innerLayout->addWidget(updateLabel);
    statusLabel = new QLabel(inner);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    innerLayout->addWidget(statusLabel);
    statusLayout->addWidget(inner);
    layout->addWidget(statusWidget);
    statusWidget->hide();

    window->setCentralWidget(central);
    retranslateUi(window);
}

void MainWindowUi::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
    checkingAuthenticationLabel->setText(
        QCoreApplication::translate("MainWindow", "Checking authentication..."));
    updateLabel->setText(QString());
    statusLabel->setText(QString());
}
