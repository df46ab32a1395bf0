#pragma once

#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

// An item delegate that paints its cells through a widget: the widget is
// filled from the index (setWidgetData), sized to the cell and rendered.
template<class Widget> class WidgetDelegate : public QStyledItemDelegate
{
public:
    explicit WidgetDelegate(QObject *parent = nullptr)
        : QStyledItemDelegate(parent)
        , renderLabel(new Widget)
    { }
    ~WidgetDelegate() override { delete renderLabel; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        setWidgetData(renderLabel, index);
        renderLabel->resize(option.rect.size());
        QPixmap pixmap(option.rect.size());
        pixmap.fill(Qt::transparent);
        renderLabel->render(&pixmap, QPoint(), QRegion(),
                            QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter->drawPixmap(option.rect, pixmap);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        setWidgetData(renderLabel, index);
        return renderLabel->sizeHint();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        return new Widget(parent);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *widget = qobject_cast<Widget *>(editor))
            setWidgetData(widget, index);
    }

    virtual void setWidgetData(Widget *widget, const QModelIndex &index) const = 0;

protected:
    Widget *renderLabel;
};
