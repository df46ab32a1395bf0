#include "capture_frame/captureerrordialog.h"

#include "widgets/infodialog.h"

#include <QDebug>

bool CaptureErrorDialog::show(const QString &text)
{
    // A closed dialog goes at the next turn of the event loop: until then
    // it is no longer open.
    if (m_dialog && m_dialog->isVisible())
        return false;
    qInfo() << "CaptureFrame:: show error dialog";
    m_dialog = new InfoDialog;
    m_dialog->setText(text);
    m_dialog->show();
    return true;
}
