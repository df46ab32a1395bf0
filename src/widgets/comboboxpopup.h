#pragma once

#include <QObject>
#include <QStyledItemDelegate>

// The pop-up event filters and row painters of CustomQComboBox and
// CustomQComboBoxUp. The filters act on the Show event of the combo box's
// view (child of the pop-up container, which is a child of the combo box)
// and always let the event go on.

// Places the list of the white variant so that its visible card lines up
// with the field, above or below it.
class myPopupFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Places the list of the upward variant above the field, whatever room
// there is below.
class myPopupUpFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Rows px35 high; a selected or hovered row is painted only inside the
// rounded list (composition SourceAtop).
class PopupItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// As PopupItemDelegate, and a heading row 0 (Qt::UserRole true) px60 high
// that shows the Qt::UserRole + 1 text centred in dark grey in the row's
// Qt::FontRole font, without selection or hover.
class PopupUpItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
