#include "popupmask.h"

#include "core/screenhelpers.h"
#include "widgets/uimetrics.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

PopupMask::PopupMask(QWidget *popup, QWidget *card, int inset, int radius)
    : QObject(popup)
    , m_popup(popup)
    , m_card(card)
    , m_inset(inset)
    , m_radius(radius < 0 ? cornerRadius : radius)
{
    popup->installEventFilter(this);
    if (card != popup)
        card->installEventFilter(this);
}

PopupMask *PopupMask::install(QWidget *popup, QWidget *card, int inset, int radius)
{
    return new PopupMask(popup, card, inset, radius);
}

void PopupMask::update()
{
    if (!m_popup || !m_card)
        return;
    if (translucentWindowsShow()) {
        if (!m_popup->mask().isEmpty())
            m_popup->clearMask();
        return;
    }
    QRect card = m_card == m_popup ? m_popup->rect()
                                   : QRect(m_card->mapTo(m_popup, QPoint(0, 0)), m_card->size());
    card.adjust(m_inset, m_inset, -m_inset, -m_inset);
    if (card.isEmpty())
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(card), m_radius, m_radius);
    m_popup->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool PopupMask::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
        if (watched == m_card || event->type() != QEvent::Move)
            update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
