#include "tooltip.h"

#include "widgets/popupplacement.h"
#include "widgets/uimetrics.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>

ToolTip::ToolTip(QWidget *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_label(new QLabel(host))
{
    m_label->hide();
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setObjectName(QStringLiteral("projectToolTip"));
}

ToolTip::~ToolTip()
{
    delete m_label;
}

bool ToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        if (m_label)
            m_label->hide();
        return false;
    }
    if (event->type() != QEvent::ToolTip || !m_label)
        return false;
    auto *viewport = qobject_cast<QWidget *>(watched);
    auto *view = viewport ? qobject_cast<QAbstractItemView *>(viewport->parentWidget()) : nullptr;
    if (!view)
        return false;
    auto *help = dynamic_cast<QHelpEvent *>(event);
    const QModelIndex index = view->indexAt(help ? help->pos() : QPoint());
    if (!index.isValid())
        return false;
    const QString text = index.data(Qt::ToolTipRole).toString();
    if (text.isEmpty()) {
        m_label->hide();
        return true;
    }
    m_label->setText(text);
    m_label->adjustSize();
    const QRect row = view->visualRect(index);
    const QPoint beside(row.right() + px10,
                        (row.top() + row.bottom()) / 2 - (m_label->height() - 1) / 2);
    const QPoint other(row.left() - px10 - m_label->width(), beside.y());
    const QPoint inHost = m_host->mapFromGlobal(viewport->mapToGlobal(beside));
    const QPoint otherInHost = m_host->mapFromGlobal(viewport->mapToGlobal(other));
    // Right of the row; where the host or the row's screen ends, left of it.
    m_label->move(placeInside(m_host, viewport->mapToGlobal(row.center()), m_label->size(), inHost,
                              otherInHost));
    m_label->show();
    m_label->raise();
    return true;
}
