#pragma once

class ClickableLabel;
class QFrame;
class QLabel;
class QMainWindow;
class QStackedWidget;
class QWidget;

// The main window's own widgets, made the way a form designer lays them
// out: a header line, the page stack with the checking page, and the status
// row with the update link. Every widget is a child of the window and is
// reached here by name. Texts are translated in the context "MainWindow".
struct MainWindowUi
{
    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);

    QFrame *headerLine = nullptr;
    // The page stack: the checking page, the sign-in page, the main form
    // and the settings page of each sign-in, the consent page.
    QStackedWidget *stackedWidget = nullptr;
    QWidget *checkingAuthenticationPage = nullptr;
    QLabel *checkingAuthenticationLabel = nullptr;
    QWidget *statusWidget = nullptr;
    ClickableLabel *updateLabel = nullptr;
    QLabel *statusLabel = nullptr;
};
