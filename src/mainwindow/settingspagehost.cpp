#include "mainwindow/settingspagehost.h"

#include "core/globals.h"
#include "mainwindow/mainform.h"
#include "settings/settingsform.h"
#include "settings/updatecontroller.h"
#include "tasks/minimalbarwindow.h"

#include <QDebug>
#include <QStackedWidget>

SettingsPageHost::SettingsPageHost(Window window, UpdateController *updates)
    : QObject(window.window)
    , m_window(std::move(window))
    , m_updates(updates)
{ }

SettingsForm *SettingsPageHost::create(const QVersionNumber &offered)
{
    if (m_page)
        return nullptr;
    auto *page = new SettingsForm(m_window.window);
    m_page = page;
    connect(m_updates, &UpdateController::checkUpdateError, page,
            &SettingsForm::onShowUpdateCheckStatus);
    connect(m_updates, &UpdateController::updateNotFound, page, &SettingsForm::onUpdateNotFound);
    connect(page, &SettingsForm::floatingPanelToggled, this,
            &SettingsPageHost::onFloatingPanelToggled);
    if (!offered.isNull())
        page->setNewVersion(offered);
    m_window.stack->addWidget(page);
    qInfo() << "MainWindow: settings page created";
    return page;
}

void SettingsPageHost::onFloatingPanelToggled(bool on)
{
    MinimalBarWindow *bar = m_window.miniTimer;
    if (!bar)
        return;
    if (!on)
        bar->hide();
    else if (Globals::instance().isTracking())
        bar->show();
}

void SettingsPageHost::destroy()
{
    SettingsForm *page = m_page;
    if (!page)
        return;
    // Nothing the page emits while it goes reaches the window. (Its other
    // connections stay: the style sheet's own forgets the page by them.)
    disconnect(page, nullptr, m_window.window, nullptr);
    disconnect(page, nullptr, this, nullptr);
    m_window.stack->removeWidget(page);
    delete page;
}

void SettingsPageHost::restoreHotkeys()
{
    if (m_page)
        m_page->restoreHotkeys();
}

void SettingsPageHost::toggle()
{
    SettingsForm *page = m_page;
    MainForm *form = m_window.form();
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

void SettingsPageHost::close()
{
    if (m_page)
        m_page->hide();
    if (MainForm *form = m_window.form())
        form->setListsHidden(false);
}
