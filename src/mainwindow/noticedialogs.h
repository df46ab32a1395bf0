#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class InfoDialog;
class QWidget;

// The main form's notices that stand at most once at a time: eight hours of
// work, a running timer's company lost, a wrong computer clock. Each dialog
// is a child of the host and goes with it.
class NoticeDialogs : public QObject
{
    Q_OBJECT

public:
    explicit NoticeDialogs(QWidget *host);

    void showOverwork();
    void showLostCompany();
    void showWrongClock();

private:
    // Shows a new dialog with the text unless the slot still holds one;
    // false when it did.
    bool showOnce(QPointer<InfoDialog> &slot, const QString &text);

    QWidget *m_host;
    QPointer<InfoDialog> m_overwork;
    QPointer<InfoDialog> m_lostCompany;
    QPointer<InfoDialog> m_wrongClock;
};
