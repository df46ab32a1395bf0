#include "dropbase.h"

#include "pickers/comboboxassignmodel.h"
#include "pickers/comboboxpropertydelegate.h"
#include "pickers/pickerlistviews.h"
#include "widgets/popupmask.h"
#include "widgets/uimetrics.h"

#include <QAbstractItemModel>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

DropBase::DropBase(CustomQListView *list, const QString &textColor, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_list(list)
    , m_layout(new QVBoxLayout(this))
    , m_delegate(new ComboBoxPropertyDelegate(list))
{
    m_list->setParent(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusProxy(m_list);
    const int margin = scaledPx(20);
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->addWidget(m_list);
    m_extraTop = m_layout->contentsMargins().top();
    m_extraBottom = m_layout->contentsMargins().bottom();

    m_list->setItemDelegate(m_delegate);
    auto *shadow = new QGraphicsDropShadowEffect(m_list);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0x44, 0x44, 0x44, 0x40));
    shadow->setBlurRadius(scaledPx(19));
    m_list->setGraphicsEffect(shadow);
    PopupMask::install(this, m_list);

    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The height rule decides: an empty list is only as high as its margins.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_list->setStyleSheet(QStringLiteral("QListView { %1 background: transparent; } "
                                         "QAbstractScrollArea { border-radius: %2px; "
                                         "padding: 1px; border: 1px solid #dddddd; "
                                         "background: white; }")
                              .arg(textColor)
                              .arg(scaledPx(3)));
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &i) { selected(i); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) { selected(i); });
}

void DropBase::setModel(QAbstractItemModel *model)
{
    m_list->setModel(model);
}

void DropBase::setCurrentIndex(int row)
{
    m_current = row;
    QAbstractItemModel *model = m_list->model();
    m_list->setCurrentIndex(model ? model->index(row, 0) : QModelIndex());
}

int DropBase::textWidth(const QString &text) const
{
    return m_list->fontMetrics().horizontalAdvance(text);
}

void DropBase::setItemHeight(int height)
{
    m_delegate->setRowHeight(height);
    QFont font = m_list->font();
    font.setPixelSize(int(height / 2.8));
    m_list->setFont(font);
}

int DropBase::dropHeight() const
{
    const QAbstractItemModel *model = m_list->model();
    const int rows = model ? model->rowCount() : 0;
    const int last = std::min(rows - 1, MaxVisibleRows - 1);
    // The list lays its rows out only when asked; the height must not wait
    // for the first show.
    m_list->doItemsLayout();
    const QModelIndex lastIndex = model ? model->index(last, 0) : QModelIndex();
    const QMargins list = m_list->contentsMargins();
    return list.top() + list.bottom() + scaledPx(5) + m_extraTop + m_extraBottom
        + m_list->visualRect(lastIndex).bottom();
}

void DropBase::showDrop(const QPoint &globalPos, int width, bool directionUp)
{
    const int height = dropHeight();
    const int left = m_layout->contentsMargins().left();
    resize(width + 2 * scaledPx(20), height);
    const int y = directionUp ? globalPos.y() + left - height : globalPos.y();
    move(globalPos.x() - left, y);
    show();
    setFocus(Qt::PopupFocusReason);
}

bool DropBase::chooseRow(const QModelIndex &index)
{
    hide();
    if (index.row() == m_current) {
        close();
        return false;
    }
    m_current = index.row();
    emit currentIndexChanged(m_current);
    return true;
}

void DropBase::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

DropCustom::DropCustom(QWidget *parent)
    : DropBase(new CustomQListView, QStringLiteral("color: black;"), parent)
{ }

void DropCustom::selected(const QModelIndex &index)
{
    if (chooseRow(index))
        emit currentTextChanged(index.data(Qt::DisplayRole).toString());
}

DropWatchers::DropWatchers(QWidget *parent)
    : DropBase(new WatchersQListView, QStringLiteral("color: black;"), parent)
{ }

void DropWatchers::setExcludeUsers(const QList<int> &users)
{
    if (auto *model = qobject_cast<ComboBoxWatchersModel *>(listView()->model()))
        model->setExcludeUsers(users);
    listView()->viewport()->repaint();
    m_pending = false;
}

void DropWatchers::selected(const QModelIndex &index)
{
    if (index.row() == 0 || m_pending)
        return;
    auto *model = qobject_cast<ComboBoxWatchersModel *>(listView()->model());
    if (!model)
        return;
    m_pending = true;
    model->toggleUser(index.row());
}

void DropWatchers::hideEvent(QHideEvent *event)
{
    DropBase::hideEvent(event);
    close();
}

DropProperty::DropProperty(QWidget *parent)
    : DropBase(new CustomQListView, QStringLiteral("color: #888888;"), parent)
{
    delegate()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    delegate()->setFillSelected(true);
    listView()->installEventFilter(this);
}

bool DropProperty::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == listView() && event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return DropBase::eventFilter(watched, event);
}

void DropProperty::selected(const QModelIndex &index)
{
    chooseRow(index);
}

void DropProperty::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->modifiers() != Qt::AltModifier || event->key() < Qt::Key_1
        || event->key() > Qt::Key_8)
        return;
    setCurrentIndex(8 - (event->key() - Qt::Key_0));
    emit currentIndexChanged(listView()->currentIndex().row());
    hide();
    close();
}
