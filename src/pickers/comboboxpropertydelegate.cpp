#include "comboboxpropertydelegate.h"

#include "widgets/uimetrics.h"

#include <QPainter>

namespace {

const QColor kActive(0xec, 0xec, 0xec);

} // namespace

ComboBoxPropertyDelegate::ComboBoxPropertyDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_rowHeight(scaledPx(50))
{ }

QSize ComboBoxPropertyDelegate::sizeHint(const QStyleOptionViewItem &option,
                                         const QModelIndex &) const
{
    return QSize(option.rect.width(), m_rowHeight);
}

void ComboBoxPropertyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const int pad = scaledPx(8);
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if ((selected && m_fillSelected) || (!selected && hovered))
        painter->fillRect(rect, kActive);

    QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
    int iconRight = rect.left() + pad - 1;
    if (!icon.isNull()) {
        icon.setDevicePixelRatio(painter->device()->devicePixelRatioF());
        const int top = (rect.top() + rect.bottom()) / 2 - (icon.height() - 1) / 2;
        painter->drawPixmap(QRect(rect.left() + pad, top, icon.width(), icon.height()), icon);
        iconRight = rect.left() + pad + icon.width() - 1;
    }
    QRect textRect = rect;
    textRect.setLeft(iconRight + pad);
    textRect.setRight(rect.right() - pad);

    const QVariant fontValue = index.data(Qt::FontRole);
    QFont font = fontValue.isValid() ? fontValue.value<QFont>() : QFont();
    // The list's text colour, from its style sheet.
    painter->setPen(option.palette.color(QPalette::Text));
    if (selected && !m_fillSelected) {
        if (index.data(HeaderRole).toBool()) {
            painter->setPen(QColor(0x77, 0x77, 0x77));
            font.setWeight(57);
        } else {
            painter->setPen(QColor(0xbb, 0x38, 0x1d));
        }
    }
    painter->setFont(font);
    const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(),
                                                       Qt::ElideRight, textRect.width());
    painter->drawText(textRect, int(m_alignment), text);
    painter->restore();
}
