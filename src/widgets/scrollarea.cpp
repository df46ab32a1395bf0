#include "scrollarea.h"

#include <QEvent>
#include <QScrollBar>

ScrollArea::ScrollArea(QWidget *parent)
    : QScrollArea(parent)
    , m_shown(verticalScrollBar()->isVisible())
{
    verticalScrollBar()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollArea::onRangeChanged);
}

int ScrollArea::verticalScrollBarWidth() const
{
    return verticalScrollBar()->width();
}

void ScrollArea::onRangeChanged(int, int max)
{
    if (m_lastMaximum >= 1) {
        // 64 bits: long lists would overflow the product.
        const qint64 value = qint64(max) * verticalScrollBar()->value() / m_lastMaximum;
        verticalScrollBar()->setValue(int(value));
    }
    m_lastMaximum = max;
}

bool ScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide)
        && watched->inherits("QScrollBar")) {
        auto *bar = static_cast<QScrollBar *>(watched);
        if (bar->isVisible() != m_shown) {
            m_shown = bar->isVisible();
            emit verticalScrollBarShown(m_shown, bar->width());
        }
    }
    return false;
}
