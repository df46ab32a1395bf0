#pragma once

#include <QObject>
#include <QPointer>

class EntityCollection;
class QWidget;

// The main form's company chooser: a drop-down menu of the user's
// companies by the company switch, one row per company, the current one
// highlighted; while the timer runs the rows cannot be picked. GUI thread
// only.
class CompanyChooser : public QObject
{
    Q_OBJECT

public:
    // The menu opens from the switch, its corner by the avatar's.
    CompanyChooser(EntityCollection *companies, QWidget *companySwitch, QWidget *avatar,
                   QObject *parent = nullptr);

    // Opens the menu; currentCompanyId names the row to highlight.
    void show(int currentCompanyId);
    // Closes the menu if it is open.
    void close();

signals:
    // A row was clicked: its index in the company collection, and whether
    // it is the current company.
    void picked(int row, bool isCurrent);

private:
    EntityCollection *m_companies;
    QWidget *m_switch;
    QWidget *m_avatar;
    QPointer<QWidget> m_menu;
};
