#include "capture_frame/captureerrordialog.h"

#include "widgets/infodialog.h"

#include <QDebug>

bool CaptureErrorDialog::show(const QString &text)
{
    if (m_dialog)
        return false;
    qInfo() << "CaptureFrame:: show error dialog";
    m_dialog = new InfoDialog;
    m_dialog->setText(text);
    m_dialog->show();
    return true;
}
