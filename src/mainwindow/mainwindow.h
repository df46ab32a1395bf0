#pragma once

#include <QMainWindow>

// The program's main window. Start-up creates it, shows or hides it and
// routes the messages of other instances to it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

public slots:
    // Brings the window to the front.
    void onRaiseMainWindow();
    // "quit", "uninstall" or "raise" from a second instance.
    void onInstanceMessage(quint32 instanceId, const QByteArray &message);
    // Starts the sign-in.
    void initAppFromApi();
};
