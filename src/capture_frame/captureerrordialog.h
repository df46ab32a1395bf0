#pragma once

#include <QPointer>
#include <QString>

class InfoDialog;

// At most one error dialog of a kind at a time: a further error while it is
// open is only logged by the caller. The dialog has no parent, so it stays
// after the capture window that asked for it has gone; closing it lets the
// next error show a new one.
class CaptureErrorDialog
{
public:
    // Shows text unless this kind's dialog is still open; whether it did.
    bool show(const QString &text);

private:
    QPointer<InfoDialog> m_dialog;
};
