// The main window's side of the main form: built once per sign-in, wired to
// the window, deleted at sign-out.
#include "mainwindow.h"

#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "entities/requests/neweventapi.h"
#include "mainwindow/mainform.h"
#include "settings/updatecontroller.h"
#include "tasks/minimalbarwindow.h"
#include "tasks/ticketcreator.h"
#include "tracking/timespent.h"

#include <QAction>
#include <QDebug>
#include <QStackedWidget>

QWidget *MainWindow::mainFormPage() const
{
    return m_mainForm;
}

MainForm *MainWindow::form() const
{
    return static_cast<MainForm *>(m_mainForm.data());
}

bool MainWindow::isTimerRunning() const
{
    return m_mainForm && form()->isTimerRunning();
}

void MainWindow::createMainForm()
{
    if (m_mainForm)
        return;
    auto *mainForm
        = new MainForm(m_appInitApi, m_newEventApi, sessionEmail(), nullptr, m_engineClocks);
    m_mainForm = mainForm;
    if (QWidget *page = settingsPage()) {
        mainForm->setSettingsPage(page);
        page->hide();
    }
    m_stack->addWidget(mainForm);

    connect(mainForm, &MainForm::logout, this, &MainWindow::onLogout);
    connect(mainForm, &MainForm::raiseMainWindow, this, &MainWindow::onRaiseMainWindow);
    connect(mainForm, &MainForm::needScreenshotAgreement, this,
            &MainWindow::showScreenshotAgreement);
    connect(mainForm, &MainForm::timerStarted, this, &MainWindow::showFloatingWindowOnTimerStart);
    connect(mainForm, &MainForm::updateUserName, this, &MainWindow::updateTitle);
    connect(mainForm, &MainForm::goToSettings, this, &MainWindow::goToSettings);
    mainForm->bindMiniTimerWindow(m_minimalBar.get());
    connectMainFormUpdates(mainForm);

    connect(mainForm, &MainForm::currentProjectChanged, this, &MainWindow::closeSettingsPage);
    connect(this, &MainWindow::requestProjectsUpdate, mainForm, &MainForm::updateProjects);
    connect(this, &MainWindow::updateCategory, mainForm,
            [mainForm] { mainForm->onUpdateCategory(0); });
    connect(this, &MainWindow::manageCategory, mainForm, &MainForm::onManageCategories);
    // The form's task creator asks through the window, as the form's other
    // parts do.
    if (auto *creator = qobject_cast<TicketCreator *>(Globals::instance().ticketCreator())) {
        connect(creator, &TicketCreator::manageTagsRequested, this, &MainWindow::manageCategory);
        connect(creator, &TicketCreator::tagCreated, this, &MainWindow::updateCategory);
    }
    Settings *settings = Globals::instance().settings();
    connect(settings, &Settings::hotkeysUpdated, this, &MainWindow::updateTrayIcon,
            Qt::UniqueConnection);
    updateTrayIcon();
    connect(mainForm, &MainForm::spentTimeUpdated, this, &MainWindow::updateTitle);
    connect(mainForm, &MainForm::doingSyncAll, this, &MainWindow::saveGeometry);
    connect(mainForm, &MainForm::timerStarted, this, &MainWindow::updateTrayIcon);
    connect(mainForm, &MainForm::timerStopped, this, &MainWindow::updateTrayIcon);
    QAction *startStop = Globals::instance().actions()->startStopAction();
    if (GlobalHotKey *hotKey = settings->startStopHotKey())
        connect(hotKey, &GlobalHotKey::activated, mainForm, [startStop] {
            if (startStop->isEnabled())
                startStop->trigger();
        });
    connect(startStop, &QAction::triggered, mainForm, &MainForm::startStopTimer);

    UpdateController *updates = Globals::instance().updateController();
    connect(updates, &UpdateController::updateFound, mainForm, &MainForm::onUpdateFound);
    connect(updates, &UpdateController::updateNotFound, mainForm, &MainForm::onUpdateNotFound);
    // The list reloads when the unread count moves.
    connect(m_newEventApi, &NewEventAPI::countChanged, mainForm, [mainForm](int count) {
        mainForm->updateCounts(count);
        mainForm->update();
    });
    qInfo() << "MainWindow: main form created";
}

void MainWindow::connectMainFormUpdates(MainForm *mainForm)
{
    connect(mainForm, &MainForm::startUpdate, this, &MainWindow::beginUpdate);
    // With the form as context: the tray follows while a form exists.
    connect(Globals::instance().updateController(), &UpdateController::updateFound, mainForm,
            [this] { updateTrayIcon(); });
}

void MainWindow::startMainFormSession(bool isOnline)
{
    MainForm *mainForm = form();
    if (!mainForm)
        return;
    mainForm->onLogin();
    // Online, the start-up reply reaches the form on its own, right after
    // this; an offline sign-in has no reply and runs on the cached data.
    if (!isOnline)
        mainForm->onAppInit();
}

void MainWindow::destroyMainForm()
{
    QWidget *page = mainFormPage();
    if (!page)
        return;
    m_stack->removeWidget(page);
    delete page;
}

int MainWindow::todaySeconds() const
{
    const TimeSpent *spent = m_mainForm ? form()->spentTime() : nullptr;
    return spent ? spent->todaySeconds() : 0;
}

int MainWindow::monthSeconds() const
{
    const TimeSpent *spent = m_mainForm ? form()->spentTime() : nullptr;
    return spent ? spent->monthSeconds() : 0;
}
