// The signed-in account as a whole: the sign-out action, the company
// chooser, the notice of a new version and the pictures that follow the
// screen the window is on.
#include "mainform.h"
#include "ui_mainform.h"

#include "core/globalactions.h"
#include "core/globals.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "settings/settingsform.h"
#include "tasks/currenttaskbar.h"
#include "widgets/clickablelabel.h"
#include "widgets/dropmenu.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

const QColor chooserHighlight(0xec, 0xec, 0xec);
const QColor noticeBackground(0x54, 0x54, 0x54);

} // namespace

void MainForm::connectAccount()
{
    connect(Globals::instance().actions()->logoutAction(), &QAction::triggered, this,
            &MainForm::onLogout);
    connect(ui->companyChangeLabel, &ClickableLabel::clicked, this,
            &MainForm::showCompanyChangeWidget);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainForm::watchWindowScreen);
}

// --- Company chooser -----------------------------------------------------------

void MainForm::showCompanyChangeWidget()
{
    const bool tracking = Globals::instance().isTracking();
    QList<QWidget *> rows;
    const QVector<EntityBase *> &list = companies->constList();
    for (int row = 0; row < list.size(); ++row) {
        const auto *company = static_cast<const Company *>(list.at(row));
        const bool isCurrent = company->id() == currentCompanyId;
        auto *label = new ClickableLabel;
        label->setClickable(true);
        label->setHoverBackgroundColor(chooserHighlight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setContentsMargins(px10, px5, px10, px5);
        label->setEnabled(!tracking);
        // Names come from the service: shown as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->setText(company->name().simplified());
        if (isCurrent)
            label->setBackgroundColor(chooserHighlight);
        connect(label, &ClickableLabel::clicked, this,
                [this, row, isCurrent] { onCompanyPicked(row, isCurrent); });
        rows << label;
    }
    DropMenu *menu
        = DropMenu::create(QStringLiteral("companiesDropDown"), ui->companyChangeLabel, rows);
    const QWidget *avatar = ui->avatarLabel;
    const QPoint corner = avatar->mapToGlobal(QPoint(avatar->width() - 1, avatar->height() - 1));
    menu->setBottomLeft(QPoint(corner.x() - px17 - px25, corner.y() - px17 - px30));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    companiesDropDown = menu;
    menu->show();
}

void MainForm::onCompanyPicked(int row, bool isCurrent)
{
    ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
    if (!isCurrent) {
        if (settingsPage && settingsPage->isVisible())
            if (auto *page = qobject_cast<SettingsForm *>(settingsPage))
                emit page->back();
        onLeaveTicketComments();
    }
    selectFirstProjectPending = true;
    if (const EntityBase *company = companies->entityAt(row))
        setCurrentCompany(company->id());
    if (companiesDropDown)
        companiesDropDown->close();
}

// --- Update notice -------------------------------------------------------------

void MainForm::onUpdateFound()
{
    updateAvatar();
    if (updateNotice) {
        emit updateFounded();
        return;
    }
    auto *notice = new ClickableLabel(this);
    notice->setObjectName(QStringLiteral("notificationBar"));
    notice->setText(tr("New version of Tavo is available. Click here to update"));
    notice->setBackgroundColor(noticeBackground);
    notice->setHoverBackgroundColor(noticeBackground.lighter(150));
    notice->setTextColor(Qt::white);
    notice->setHoverTextColor(Qt::white);
    connect(notice, &ClickableLabel::clicked, this, &MainForm::startUpdate);
    updateNotice = notice;
    placeUpdateNotice();
    emit updateFounded();
}

void MainForm::onUpdateNotFound()
{
    updateAvatar();
    delete updateNotice;
}

// Centred at the bottom of the window.
void MainForm::placeUpdateNotice()
{
    if (!updateNotice)
        return;
    const QWidget *window = Globals::instance().mainWindow();
    const QSize area = window ? window->size() : size();
    const QSize hint = updateNotice->sizeHint();
    updateNotice->resize(hint);
    updateNotice->move((area.width() - 1) / 2 - (hint.width() - 1) / 2,
                       area.height() - hint.height());
    updateNotice->show();
    updateNotice->raise();
    updateNotice->activateWindow();
}

// --- Screens -------------------------------------------------------------------

// The pictures are drawn for the pixel ratio of the screen the window is on.
void MainForm::watchWindowScreen(QWindow *window)
{
    if (!window)
        return;
    connect(window, &QWindow::screenChanged, this, &MainForm::onScreenChanged,
            Qt::UniqueConnection);
}

void MainForm::onScreenChanged()
{
    updateAvatar();
    updateCompanyChangeIcon();
    if (currentTaskBar)
        currentTaskBar->updateColors();
}
