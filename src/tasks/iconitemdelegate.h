#pragma once

#include <QStyledItemDelegate>

// The rows of the projects pane: a round project logo (its initials when it
// has none) in a square cell, a grey disc behind it when the row is selected
// or under the pointer, and a red badge with the unread events. Reports
// whether the pointer is over a row (hoverChanged) for the view's cursor.
class IconItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit IconItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Never consumes the event.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void hoverChanged(bool hover);

private:
    void paintBadge(QPainter *painter, const QRectF &cell, int count) const;

    bool m_hovered = false;
};
