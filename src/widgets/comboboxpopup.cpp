#include "comboboxpopup.h"

#include "widgets/uimetrics.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPainter>

namespace {

bool isNameRow(const QModelIndex &index)
{
    return index.row() == 0 && index.data(Qt::UserRole).toBool();
}

// Selected and hovered rows keep to the painted list's rounded shape.
void paintRow(const QStyledItemDelegate *delegate, QPainter *painter,
              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        painter->setClipping(true);
        painter->setCompositionMode(QPainter::CompositionMode_SourceAtop);
    }
    delegate->QStyledItemDelegate::paint(painter, option, index);
}

// The pieces of a combo box's pop-up on the Show event of its view: the
// view, its container and the combo box; all null when any is missing.
struct Popup
{
    QAbstractItemView *view = nullptr;
    QWidget *container = nullptr;
    QComboBox *combo = nullptr;
};

Popup shownPopup(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return {};
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    QWidget *container = view ? view->parentWidget() : nullptr;
    auto *combo = container ? qobject_cast<QComboBox *>(container->parentWidget()) : nullptr;
    if (!combo)
        return {};
    return {view, container, combo};
}

// Makes the view as wide as the combo box plus its margins on both sides;
// returns the left margin.
int widenView(const Popup &popup)
{
    const int margin = popup.view->contentsMargins().left();
    popup.view->setFixedWidth(popup.combo->width() + 2 * margin);
    return margin;
}

} // namespace

bool myPopupFilter::eventFilter(QObject *watched, QEvent *event)
{
    const Popup popup = shownPopup(watched, event);
    if (popup.combo) {
        const int g = widenView(popup);
        const int y0 = popup.container->y();
        const int top = popup.combo->mapToGlobal(QPoint(0, 0)).y();
        popup.container->move(popup.container->x() - g, y0 < top ? y0 + g : y0 - g);
    }
    return QObject::eventFilter(watched, event);
}

bool myPopupUpFilter::eventFilter(QObject *watched, QEvent *event)
{
    const Popup popup = shownPopup(watched, event);
    if (popup.combo) {
        const int g = widenView(popup);
        const QPoint corner = popup.combo->mapToGlobal(QPoint(0, 0));
        popup.container->move(corner.x() - g, corner.y() - popup.view->height() + g);
    }
    return QObject::eventFilter(watched, event);
}

QSize PopupItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), px35};
}

void PopupItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    paintRow(this, painter, option, index);
}

QSize PopupUpItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), isNameRow(index) ? px60 : px35};
}

void PopupUpItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    if (!isNameRow(index)) {
        paintRow(this, painter, option, index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(index.data(Qt::FontRole).value<QFont>());
    painter->setPen(Qt::darkGray);
    painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::UserRole + 1).toString());
    painter->restore();
}
