#pragma once

#include <QStyledItemDelegate>

// The rows of the pickers: an icon (decoration role) and the display text
// elided to the row. A row under the mouse gets the #ececec background; a
// selected row too when fill-selected is on, else it keeps no background
// and shows its text in the selection colour (#bb381d, or #777777 at
// weight 57 for a header row).
class ComboBoxPropertyDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The role that marks header rows (true).
    static constexpr int HeaderRole = Qt::UserRole;

    explicit ComboBoxPropertyDelegate(QObject *parent = nullptr);

    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    void setFillSelected(bool fill) { m_fillSelected = fill; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    int m_rowHeight;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_fillSelected = false;
};
