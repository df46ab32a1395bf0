#include "ticketnamelineedit.h"

#include "api/enqueueapirequest.h"
#include "entities/requests/ticketchangenameapi.h"

#include <QDebug>
#include <QMouseEvent>

TicketNameLineEdit::TicketNameLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(kMaxLength);
    connect(this, &QLineEdit::editingFinished, this, &TicketNameLineEdit::onEditingFinished);
}

void TicketNameLineEdit::setName(const QString &name)
{
    m_name = name;
    setText(name);
    setCursorPosition(0);
}

void TicketNameLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (!isReadOnly()) {
        if (!text().isEmpty())
            setText(m_name);
        else if (event->button() == Qt::LeftButton)
            emit showCategory();
    }
    QLineEdit::mousePressEvent(event);
}

void TicketNameLineEdit::onEditingFinished()
{
    if (isReadOnly())
        return;
    setCursorPosition(0);
    if (text() == m_name)
        return;
    const QString oldName = m_name;
    m_name = text();
    rename(oldName);
}

// The service took the name when its reply refilled the shared task; a
// failed call or a reply that refilled nothing brings the old name back.
void TicketNameLineEdit::rename(const QString &oldName)
{
    auto *api = new TicketChangeNameAPI(this);
    const auto settle = [this, api, oldName](bool taken) {
        if (!taken && !oldName.isEmpty()) {
            m_name = oldName;
            setText(oldName);
            setCursorPosition(0);
        }
        emit textAfterElide();
        api->deleteLater();
    };
    connect(api, &BaseAPI::finished, this, [api, settle] { settle(!api->isInProgress()); });
    connect(api, &BaseAPI::error, this, [settle] { settle(false); });
    connect(api, &QObject::destroyed, this, [this, api] {
        if (!disconnect(api, nullptr, this, nullptr))
            qDebug().noquote() << api->objectName() << " obj isn't disconnected";
    });
    enqueueApiRequest(api, m_ticketId, m_name);
}
