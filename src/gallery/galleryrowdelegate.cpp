#include "gallery/galleryrowdelegate.h"

#include <QApplication>
#include <QListView>

namespace {

// A row that shows something of its own is placed the stock way.
bool isPlainRow(const QModelIndex &index)
{
    return !index.data(Qt::DisplayRole).isValid() && !index.data(Qt::DecorationRole).isValid()
        && !index.data(Qt::CheckStateRole).isValid();
}

} // namespace

void GalleryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    constexpr QStyle::State marked
        = QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_MouseOver;
    if (option.state & marked)
        QStyledItemDelegate::paint(painter, option, index);
}

QSize GalleryRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (!index.data(Qt::SizeHintRole).isValid()) {
        const auto *view = qobject_cast<const QListView *>(option.widget);
        if (view && view->gridSize().isValid())
            return view->gridSize();
    }
    return QStyledItemDelegate::sizeHint(option, index);
}

void GalleryRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    if (!editor)
        return;
    if (!isPlainRow(index)) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    Placement &known = m_placement;
    if (known.style != style || known.rowSize != option.rect.size() || known.state != option.state
        || known.direction != option.direction) {
        // What the stock delegate does, for a row moved to the origin.
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        row.rect.moveTopLeft(QPoint(0, 0));
        row.showDecorationSelected = true;
        known = {option.rect.size(), option.state, option.direction, style,
                 style->subElementRect(QStyle::SE_ItemViewItemText, &row, option.widget)};
    }
    editor->setGeometry(known.place.translated(option.rect.topLeft()));
}
