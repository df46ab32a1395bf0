#include "reversedlistwidget.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QLayoutItem>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

ReversedListWidget::ReversedListWidget(QScrollArea *scrollArea, QWidget *parent)
    : QWidget(parent)
    , m_scrollArea(scrollArea)
{
    m_listLayout = new QVBoxLayout(this);
    m_listLayout->setDirection(QBoxLayout::BottomToTop);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_scrollArea->setStyleSheet(QStringLiteral("border: none;"));
    clear();
    setFocusPolicy(Qt::StrongFocus);
    connect(scrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_atBottom = value == scrollBar()->maximum(); });
}

QScrollBar *ReversedListWidget::scrollBar() const
{
    return m_scrollArea->verticalScrollBar();
}

void ReversedListWidget::setModel(QAbstractItemModel *model)
{
    m_model = model;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &ReversedListWidget::clear);
    connect(model, &QAbstractItemModel::modelReset, this, &ReversedListWidget::rebuild);
    connect(model, &QAbstractItemModel::dataChanged, this,
            qOverload<const QModelIndex &, const QModelIndex &, const QVector<int> &>(
                &ReversedListWidget::onDataChanged));
    connect(model, &QAbstractItemModel::rowsInserted, this, &ReversedListWidget::rowsInserted,
            Qt::QueuedConnection);
}

void ReversedListWidget::clear()
{
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_items.clear();
}

void ReversedListWidget::onDataChanged(const QModelIndex &, const QModelIndex &,
                                       const QVector<int> &)
{ }

void ReversedListWidget::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    onDataChanged(topLeft, bottomRight, {});
}

void ReversedListWidget::rebuild()
{
    if (m_model && m_model->rowCount() > 0)
        rowsInserted(QModelIndex(), 0, m_model->rowCount() - 1);
    scrollBar()->setValue(scrollBar()->maximum());
}

void ReversedListWidget::rowsInserted(const QModelIndex &parent, int first, int last)
{
    if (!m_model)
        return;
    for (int row = first; row <= last && row < m_model->rowCount(parent); ++row)
        m_model->setData(m_model->index(row, 0, parent), true, ShownRole);
    const int value = scrollBar()->value();
    const int maximum = scrollBar()->maximum();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        scrollBar(), &QScrollBar::rangeChanged, this,
        [this, connection, first, value, maximum](int, int newMaximum) {
            disconnect(*connection);
            scrollBar()->setValue(first == 0 ? newMaximum : newMaximum + value - maximum);
        },
        Qt::QueuedConnection);
}

bool ReversedListWidget::event(QEvent *event)
{
    if (m_model && m_unread && isActiveWindow()) {
        m_unread = false;
        emit messagesRead();
    }
    return QWidget::event(event);
}

void ReversedListWidget::resizeEvent(QResizeEvent *event)
{
    const bool atBottom = m_atBottom;
    QWidget::resizeEvent(event);
    if (!atBottom)
        return;
    // The scroll area takes the new size into its range after this handler
    // or before it, depending on the order of its filter; unless the user
    // scrolled away in the meantime, the view goes to the new bottom.
    scrollBar()->setValue(scrollBar()->maximum());
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_atBottom)
                scrollBar()->setValue(scrollBar()->maximum());
        },
        Qt::QueuedConnection);
}
