// The main window's side of the settings page: one page per sign-in, wired
// to the window's update, restart and sign-out hooks, shown in place of the
// main form's lists, deleted at sign-out.
#include "mainwindow.h"

#include "core/globals.h"
#include "core/settings.h"
#include "mainwindow/mainform.h"
#include "mainwindow/updateflow.h"
#include "settings/settingsform.h"
#include "settings/updatecontroller.h"
#include "tasks/minimalbarwindow.h"

#include <QDebug>
#include <QStackedWidget>

void MainWindow::createSettingsForm()
{
    if (m_settingsPage)
        return;
    auto *page = new SettingsForm(this);
    m_settingsPage = page;
    connect(page, &SettingsForm::startUpdate, this, &MainWindow::beginUpdate);
    connect(page, &SettingsForm::checkUpdate, this, &MainWindow::checkUpdate);
    connect(page, &SettingsForm::back, this, &MainWindow::closeSettingsPage);
    connect(page, &SettingsForm::goToLoginPage, this, &MainWindow::onLogout);
    UpdateController *updates = Globals::instance().updateController();
    connect(updates, &UpdateController::checkUpdateError, page,
            &SettingsForm::onShowUpdateCheckStatus);
    connect(updates, &UpdateController::updateNotFound, page, &SettingsForm::onUpdateNotFound);
    connect(page, &SettingsForm::restartRequested, this, &MainWindow::restartApp);
    connect(page, &SettingsForm::changelogRequested, this, &MainWindow::showChangelog);
    connect(page, &SettingsForm::floatingPanelToggled, this, [this](bool on) {
        MinimalBarWindow *bar = minimalBarWindow();
        if (!bar)
            return;
        if (!on)
            bar->hide();
        else if (Globals::instance().isTracking())
            bar->show();
    });
    if (!m_updates->offeredVersion().isNull())
        page->setNewVersion(m_updates->offeredVersion());
    m_stack->addWidget(page);
    qInfo() << "MainWindow: settings page created";
}

void MainWindow::destroySettingsForm()
{
    SettingsForm *page = m_settingsPage;
    if (!page)
        return;
    // Nothing the page emits while it goes reaches the window. (Its other
    // connections stay: the style sheet's own forgets the page by them.)
    disconnect(page, nullptr, this, nullptr);
    m_stack->removeWidget(page);
    delete page;
}

QWidget *MainWindow::settingsPage() const
{
    return m_settingsPage;
}

void MainWindow::restoreSettingsHotkeys()
{
    if (m_settingsPage)
        m_settingsPage->restoreHotkeys();
}

void MainWindow::goToSettings()
{
    SettingsForm *page = m_settingsPage;
    MainForm *form = this->form();
    if (!page || !form)
        return;
    if (page->isVisible()) {
        emit page->back();
        return;
    }
    form->setListsHidden(true);
    page->show();
    page->raise();
}

void MainWindow::closeSettingsPage()
{
    if (m_settingsPage)
        m_settingsPage->hide();
    if (MainForm *form = this->form())
        form->setListsHidden(false);
}
