#include "iconitemdelegate.h"

#include "tasks/projectsmodel.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kDiscColor(0xec, 0xec, 0xec);
const QColor kBadgeColor(0xc4, 0x45, 0x12);
const QColor kInitialsColor(0xed, 0x87, 0x4f);

} // namespace

IconItemDelegate::IconItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QSize IconItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const int cell = projectCellSize();
    return QSize(cell, cell + scaledPx(2));
}

void IconItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int side = projectCellSize();
    const int logoSide = projectIconSize();
    const QRectF cell((projectsPaneWidth() - side) / 2.0,
                      (option.rect.top() + option.rect.bottom()) / 2 - side / 2, side, side);
    const QPointF logoAt = cell.center() - QPointF(logoSide / 2.0, logoSide / 2.0);

    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(kDiscColor);
        painter->drawEllipse(cell);
    }

    const qreal ratio = painter->device()->devicePixelRatioF();
    const int device = roundHalfAway(logoSide * ratio);
    const QPixmap logo = index.data(Qt::DecorationRole).value<QPixmap>();
    QPixmap shown = logo.isNull()
        ? PixmapUtils::initialsLogo(index.data(Qt::DisplayRole).toString(), Qt::white,
                                    kInitialsColor, QSize(device, device), false, false, 0,
                                    QStringLiteral("Sans Serif"))
        : PixmapUtils::roundLogo(logo, QSize(device, device));
    shown.setDevicePixelRatio(ratio);
    painter->drawPixmap(logoAt, shown);

    bool isNumber = false;
    const int count = index.data(ProjectsModel::UnreadCountRole).toInt(&isNumber);
    if (isNumber && count > 0)
        paintBadge(painter, cell, count);
    painter->restore();
}

void IconItemDelegate::paintBadge(QPainter *painter, const QRectF &cell, int count) const
{
    const int side = projectIconSize() * 55 / 100;
    const int right = roundHalfAway(cell.left() + cell.width()) - scaledPx(3);
    const int bottom = roundHalfAway(cell.top() + cell.height()) - scaledPx(3);
    const QRect badge(right - side + 1, bottom - side + 1, side, side);
    painter->setPen(kBadgeColor);
    painter->setBrush(kBadgeColor);
    painter->drawEllipse(badge);

    QFont font(QStringLiteral("Open Sans"));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setPixelSize(std::max(1, side * 7 / 10));
    font.setWeight(87);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(badge.translated(0, -scaledPx(1)), Qt::AlignCenter, QString::number(count));
}

bool IconItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
        const QPoint position = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        const bool inside = option.rect.contains(position);
        if (inside != m_hovered) {
            m_hovered = inside;
            emit hoverChanged(inside);
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
