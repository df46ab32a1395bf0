#include "dropdownicon.h"

#include "tasks/comboboxiconlistviewdelegate.h"
#include "tasks/comboboxiconmodel.h"
#include "widgets/uimetrics.h"

#include <QGraphicsDropShadowEffect>
#include <QListView>
#include <QVBoxLayout>

DropDownIcon::DropDownIcon(QWidget *parent)
    : DropList(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint,
               new ComboBoxIconListViewDelegate)
{
    const int margin = scaledPx(20);
    layout()->setContentsMargins(margin, margin, margin, margin);
    readMargins();
    QListView *list = listView();
    auto *shadow = new QGraphicsDropShadowEffect(list);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0x44, 0x44, 0x44, 0x40));
    shadow->setBlurRadius(scaledPx(19));
    list->setGraphicsEffect(shadow);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QListView { color: transparent; background: transparent; }"
                                       " QAbstractScrollArea { border-radius: %1px; padding: 1px; "
                                       "border: 1px solid #dddddd; background: white; }")
                            .arg(scaledPx(3)));
}

void DropDownIcon::setModel(ComboBoxIconModel *model)
{
    setListModel(model);
}

void DropDownIcon::setCurrentIndex(int row)
{
    QAbstractItemModel *model = listView()->model();
    listView()->setCurrentIndex(model ? model->index(row, 0) : QModelIndex());
}

void DropDownIcon::showDrop(const QPoint &globalPos, int width)
{
    const int margin = scaledPx(20);
    resize(width + 2 * margin + 1, dropHeight());
    move(globalPos.x() - margin, globalPos.y() - margin);
    show();
    setFocus(Qt::PopupFocusReason);
}
