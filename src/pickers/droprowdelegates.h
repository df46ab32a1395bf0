#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// The rows of the drop-down lists: a round icon (the decoration role) and
// the display text elided to the row, on a background that marks the
// selected or hovered row. The two lists differ in their colours only.
class DropRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Colors
    {
        QColor active; // selected or under the pointer
        QColor background; // invalid: nothing drawn
        QColor text; // invalid: the painter's pen
    };

    DropRowDelegate(const Colors &colors, QObject *parent);

    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    Colors m_colors;
    int m_rowHeight;
};

// The white task drop-down (DropDown).
class HoveringListViewDelegate : public DropRowDelegate
{
    Q_OBJECT

public:
    explicit HoveringListViewDelegate(QObject *parent = nullptr);
};

// The dark microphone drop-down (DropMic).
class ListViewDelegate : public DropRowDelegate
{
    Q_OBJECT

public:
    explicit ListViewDelegate(QObject *parent = nullptr);
};
