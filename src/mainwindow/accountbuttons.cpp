#include "mainwindow/accountbuttons.h"
#include "ui_mainform.h"

#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/entitycollection.h"
#include "entities/user.h"
#include "mainwindow/companychooser.h"
#include "tasks/currenttaskbar.h"
#include "widgets/clickablelabel.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

// The update notice.
const QColor noticeBackground(0x54, 0x54, 0x54);

} // namespace

AccountButtons::AccountButtons(Ui::MainForm *ui, EntityCollection *companies, State state,
                               QWidget *host)
    : QObject(host)
    , ui(ui)
    , m_companies(companies)
    , m_state(state)
    , m_host(host)
    , m_chooser(new CompanyChooser(companies, ui->companyChangeLabel, ui->avatarLabel, this))
{
    connect(m_chooser, &CompanyChooser::picked, this, &AccountButtons::companyPicked);
}

void AccountButtons::connectButtons()
{
    updateAvatar();
    updateCompanyChangeIcon();
    connect(ui->companyChangeLabel, &ClickableLabel::clicked, this, &AccountButtons::showChooser);
    connect(Globals::instance().settings(), &Settings::hotkeysUpdated, m_host,
            [this] { updateAvatar(); });
    connect(m_companies, &EntityCollection::allUpdated, m_host,
            [this] { ui->companyChangeLabel->setVisible(m_companies->constList().size() > 1); });
    watchScreens();
}

// --- Company chooser -------------------------------------------------------------

void AccountButtons::showChooser()
{
    m_chooser->show(m_state.companyId);
}

void AccountButtons::closeChooser()
{
    m_chooser->close();
}

// --- Update notice -------------------------------------------------------------

void AccountButtons::onUpdateFound()
{
    updateAvatar();
    if (m_state.updateNotice) {
        emit updateFounded();
        return;
    }
    auto *notice = new ClickableLabel(m_host);
    notice->setObjectName(QStringLiteral("notificationBar"));
    notice->setText(QCoreApplication::translate(
        "MainForm", "New version of Tavo is available. Click here to update"));
    notice->setBackgroundColor(noticeBackground);
    notice->setHoverBackgroundColor(noticeBackground.lighter(150));
    notice->setTextColor(Qt::white);
    notice->setHoverTextColor(Qt::white);
    connect(notice, &ClickableLabel::clicked, this, &AccountButtons::startUpdate);
    m_state.updateNotice = notice;
    placeUpdateNotice();
    emit updateFounded();
}

void AccountButtons::onUpdateNotFound()
{
    updateAvatar();
    delete m_state.updateNotice;
}

void AccountButtons::placeUpdateNotice()
{
    if (!m_state.updateNotice)
        return;
    // The form's own area: the window holds the status line below the form
    // while an update waits, and the notice would sit half under it.
    const QSize area = m_host->size();
    const QSize hint = m_state.updateNotice->sizeHint();
    m_state.updateNotice->resize(hint);
    m_state.updateNotice->move((area.width() - 1) / 2 - (hint.width() - 1) / 2,
                               area.height() - hint.height());
    m_state.updateNotice->show();
    m_state.updateNotice->raise();
    m_state.updateNotice->activateWindow();
}

// --- Screens -------------------------------------------------------------------

// The pictures are drawn for the pixel ratio of the screen the window is on.
void AccountButtons::watchScreens()
{
    connect(qApp, &QGuiApplication::focusWindowChanged, m_host,
            [this](QWindow *window) { watchWindowScreen(window); });
}

void AccountButtons::watchWindowScreen(QWindow *window)
{
    if (!window)
        return;
    connect(window, &QWindow::screenChanged, this, &AccountButtons::onScreenChanged,
            Qt::UniqueConnection);
}

void AccountButtons::onScreenChanged()
{
    updateAvatar();
    updateCompanyChangeIcon();
    if (CurrentTaskBar *bar = m_state.taskBar)
        bar->updateColors();
}

// --- The buttons' pictures -------------------------------------------------------

void AccountButtons::updateCompanyChangeIcon()
{
    const qreal ratio = m_host->devicePixelRatioF();
    const int cell = projectCellSize();
    const int side = static_cast<int>(std::lround(cell * ratio));
    const QPixmap icon = PixmapUtils::svgLogoPixmap(QStringLiteral(":/assets/images/company.svg"),
                                                    QSize(side, side));
    ui->companyChangeLabel->setIcon(icon, QSize(cell, cell));
    ui->companyChangeLabel->setVisible(m_companies->constList().size() > 1);
}

void AccountButtons::updateAvatar()
{
    const qreal ratio = m_host->devicePixelRatioF();
    const int icon = projectIconSize();
    const int side = static_cast<int>(std::lround(icon * ratio));
    const QSize size(side, side);
    const User &user = Globals::instance().options()->currentUser();
    QPixmap picture = user.avatarUrl().isEmpty()
        ? PixmapUtils::roundLogo(QPixmap(QStringLiteral(":/assets/images/gear.png")), size)
        : user.avatar(size);
    picture.setDevicePixelRatio(ratio);
    const int failed = Globals::instance().settings()->failedHotKeysCount();
    if (failed > 0) {
        const QSize badge(static_cast<int>(std::lround(std::lround(side * 55.0) / 100.0)),
                          static_cast<int>(std::lround(std::lround(side * 55.0) / 100.0)));
        picture
            = PixmapUtils::notificationLogo(picture, size, QString::number(failed), badge,
                                            Qt::white, QColor(0xc4, 0x45, 0x12), Qt::transparent);
        picture.setDevicePixelRatio(ratio);
    }
    const int cell = projectCellSize();
    ui->avatarLabel->setIcon(picture, QSize(cell, cell));
}
