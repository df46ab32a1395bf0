#include "mainwindow.h"

#include "core/globals.h"

#include <QCoreApplication>
#include <QDebug>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(Globals::appTitle());
    Globals::instance().setMainWindow(this);
    Globals::instance().startInputHelper();
}

MainWindow::~MainWindow() = default;

void MainWindow::onRaiseMainWindow()
{
    if (isMaximized())
        showMaximized();
    else
        showNormal();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    activateWindow();
    raise();
}

void MainWindow::onInstanceMessage(quint32, const QByteArray &message)
{
    qInfo().noquote() << "Received '" + QString::fromUtf8(message)
            + "' message from another instance";
    if (message == "uninstall") {
        Globals::instance().setUninstalling(true);
        QCoreApplication::quit();
    } else if (message == "quit") {
        QCoreApplication::quit();
    } else if (message == "raise") {
        onRaiseMainWindow();
    }
}

void MainWindow::initAppFromApi()
{
    qInfo() << "MainWindow: initAppFromApi";
}
