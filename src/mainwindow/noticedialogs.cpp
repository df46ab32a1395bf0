#include "noticedialogs.h"

#include "widgets/infodialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWidget>

// The texts belong to the main form's translations.
NoticeDialogs::NoticeDialogs(QWidget *host)
    : QObject(host)
    , m_host(host)
{ }

void NoticeDialogs::showOverwork()
{
    if (m_overwork)
        return;
    qInfo() << "MainForm::showOverworkDialog";
    showOnce(
        m_overwork,
        QCoreApplication::translate("MainForm",
                                    "Timer continuously worked for 8 hours now.\n"
                                    "It has been automatically stopped.\nPlease take some rest."));
}

void NoticeDialogs::showLostCompany()
{
    showOnce(m_lostCompany,
             QCoreApplication::translate("MainForm",
                                         "You are no longer a member of the company of the running "
                                         "timer.\nThe timer has been stopped."));
}

void NoticeDialogs::showWrongClock()
{
    showOnce(m_wrongClock,
             QCoreApplication::translate(
                 "MainForm", "Please check if the time is set correct on this computer."));
}

bool NoticeDialogs::showOnce(QPointer<InfoDialog> &slot, const QString &text)
{
    if (slot)
        return false;
    slot = new InfoDialog(m_host);
    slot->setText(text);
    slot->show();
    return true;
}
