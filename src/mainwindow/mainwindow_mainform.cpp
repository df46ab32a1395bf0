// The main window's side of the main form: built once per sign-in, wired to
// the window, deleted at sign-out.
#include "mainwindow.h"

#include <QStackedWidget>

QWidget *MainWindow::mainFormPage() const
{
    return m_mainForm;
}

bool MainWindow::isTimerRunning() const
{
    return false;
}

void MainWindow::createMainForm()
{
}

void MainWindow::startMainFormSession()
{
}

void MainWindow::destroyMainForm()
{
    QWidget *form = mainFormPage();
    if (!form)
        return;
    m_stack->removeWidget(form);
    delete form;
}

int MainWindow::todaySeconds() const
{
    return 0;
}

int MainWindow::monthSeconds() const
{
    return 0;
}
