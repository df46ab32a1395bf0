#pragma once

#include <QObject>
#include <QPointer>

class CompanyChooser;
class CurrentTaskBar;
class EntityCollection;
class QWidget;
class QWindow;

namespace Ui {
class MainForm;
}

// The main form's account corner: the avatar with its badge of hot keys that
// could not be registered, the company switch with its chooser, the notice
// of a new version at the bottom of the window, and their pictures drawn
// again for the pixel ratio of the screen the window moves to. GUI thread
// only.
class AccountButtons : public QObject
{
    Q_OBJECT

public:
    // Members of the form; the task bar is null until the engine exists.
    struct State
    {
        const int &companyId;
        CurrentTaskBar *const &taskBar;
        QPointer<QWidget> &updateNotice;
    };

    // The widgets are the form's; host is the form, the parent.
    AccountButtons(Ui::MainForm *ui, EntityCollection *companies, State state, QWidget *host);

    // The buttons drawn, then following the hot keys, the companies and the
    // screen of every window that takes the focus.
    void connectButtons();

    void updateAvatar();
    void updateCompanyChangeIcon();
    void showChooser();
    void closeChooser();

    void onUpdateFound();
    void onUpdateNotFound();
    // Centred at the bottom of the window.
    void placeUpdateNotice();

signals:
    // A company of the chooser was clicked: its row, and whether it is the
    // current company.
    void companyPicked(int row, bool isCurrent);
    void updateFounded();
    void startUpdate();

private:
    // The pictures are drawn for the pixel ratio of the screen the window is
    // on.
    void watchScreens();
    void watchWindowScreen(QWindow *window);
    void onScreenChanged();

    Ui::MainForm *ui;
    EntityCollection *m_companies;
    State m_state;
    QWidget *m_host;
    CompanyChooser *m_chooser;
};
