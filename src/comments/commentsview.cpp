#include "commentsview.h"

#include "comments/commentdelegate.h"
#include "comments/commentitem.h"
#include "core/monotonicclock.h"
#include "entities/comment.h"
#include "widgets/eventfilters.h"
#include "widgets/formmetrics.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

CommentsView::CommentsView(QWidget *parent, Clock clock)
    : CommentRowsView(parent)
    , m_clock(clock ? std::move(clock) : Clock(monotonicMs))
{
    // Selection points and the delegate's text hit tests count content
    // pixels, so the view scrolls by pixel.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);

    m_wheelTimer.setSingleShot(true);
    m_wheelTimer.setInterval(WheelPauseMs);
    connect(&m_wheelTimer, &QTimer::timeout, this, [this] { m_wheelScrolling = false; });

    m_copyAction = new QAction(tr("Copy selected text"), this);
    connect(m_copyAction, &QAction::triggered, this, &CommentsView::copySelectedText);
    addAction(m_copyAction);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CommentsView::showContextMenu);

    installEventFilter(new EventFilter(this, QEvent::KeyPress, [this](QEvent *event) {
        if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy))
            return false;
        copySelectedText();
        return true;
    }));
}

void CommentsView::clearTextSelection()
{
    m_collector.rowTexts.clear();
    m_selectedText.clear();
    m_selectionStart = QPoint(0, 0);
    m_selectionEnd = QPoint(0, 0);
    viewport()->update();
}

QRect CommentsView::commentColumn() const
{
    QRect column(0, 0, columnWidth(), viewport()->height());
    column.moveCenter(viewport()->rect().center());
    return column;
}

void CommentsView::placeOverViewport(QWidget *widget, int y) const
{
    const QWidget *area = viewport();
    const QPoint local((area->width() - 1) / 2 - (widget->width() - 1) / 2, y);
    QWidget *parent = widget->parentWidget();
    widget->move(parent ? parent->mapFromGlobal(area->mapToGlobal(local)) : local);
}

QString CommentsView::joinRowTexts(const QStringList &rowTexts)
{
    QString joined;
    int state = 0;
    for (const QString &text : rowTexts) {
        if (text.isEmpty()) {
            if (state == 1)
                state = 2;
            continue;
        }
        if (state == 2)
            joined += QLatin1Char('\n');
        joined += text;
        state = 1;
    }
    return joined;
}

void CommentsView::copySelectedText()
{
    QApplication::clipboard()->setText(m_selectedText.trimmed());
}

void CommentsView::showContextMenu(const QPoint &position)
{
    // One menu per request, gone once it closes.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("background-color: #bcbcbc; color: black"));
    menu->addActions(actions());
    menu->popup(mapToGlobal(position));
}

QPoint CommentsView::toContent(const QPoint &viewportPosition) const
{
    return QPoint(viewportPosition.x(), viewportPosition.y() + verticalScrollBar()->value());
}

int CommentsView::rowAt(const QPoint &viewportPosition) const
{
    const QModelIndex index = indexAt(viewportPosition);
    return index.isValid() ? index.row() : -1;
}

void CommentsView::selectAll()
{
    const QRect column = commentColumn();
    m_collector.rowTexts.clear();
    m_allSelected = true;
    m_selectionStart = QPoint(column.left(), 0);
    m_selectionStartRow = 0;
    m_selectionEndRow = model() ? model()->rowCount() - 1 : -1;
    m_selectionEnd = QPoint(column.left() + columnWidth() - 1,
                            viewport()->height() - 1 + verticalScrollBar()->maximum());
    m_hasSelection = true;
    viewport()->update();
}

void CommentsView::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->pos();
    if (!commentColumn().contains(position)) {
        // Beside the column, a read comment takes no press at all; an unread
        // one (or no row) is pressed as inside.
        const CommentItem item = indexAt(position).data(Qt::UserRole).value<CommentItem>();
        if (item.comment && item.comment->isRead())
            return;
    }

    if (event->button() == Qt::LeftButton) {
        m_leftButtonDown = true;
        const qint64 now = m_clock();
        if (!m_pressedBefore) {
            m_pressedBefore = true;
            m_lastNormalPress = now;
        }
        const qint64 elapsed = now - m_lastNormalPress;
        if (elapsed >= QuickPressMinMs && elapsed <= QuickPressMaxMs && !m_allSelected) {
            selectAll();
        } else {
            if (!m_selecting) {
                m_collector.rowTexts.clear();
                m_allSelected = false;
                m_selectionStartRow = m_selectionEndRow = rowAt(position);
                m_selectionStart = m_selectionEnd = toContent(position);
                m_selecting = true;
                m_hasSelection = false;
            }
            m_lastNormalPress = now;
        }
    }
    QListView::mousePressEvent(event);
}

void CommentsView::mouseMoveEvent(QMouseEvent *event)
{
    auto *delegate = qobject_cast<CommentItemCacheDelegate *>(itemDelegate());
    if (!delegate)
        return;
    if (delegate->isHoveringActiveZone())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    const QPoint position = event->pos();
    if (!commentColumn().contains(position))
        return;
    if (m_selecting && m_leftButtonDown) {
        m_selectionEndRow = rowAt(position);
        m_selectionEnd = toContent(position);
        viewport()->update();
    }
    QListView::mouseMoveEvent(event);
}

void CommentsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftButtonDown = false;
        if (m_selecting) {
            const QPoint position = event->pos();
            m_selectionEndRow = rowAt(position);
            m_selecting = false;
            m_hasSelection = true;
            m_selectionEnd = toContent(position);
            viewport()->update();
        }
    }
    QListView::mouseReleaseEvent(event);
}

void CommentsView::wheelEvent(QWheelEvent *event)
{
    m_wheelScrolling = true;
    m_wheelTimer.start();
    QListView::wheelEvent(event);
}

void CommentsView::verticalScrollbarValueChanged(int value)
{
    // What the base class does besides: a model that fetches more gets to
    // at the end.
    QAbstractItemModel *rows = model();
    if (rows && value == verticalScrollBar()->maximum() && rows->canFetchMore(rootIndex()))
        rows->fetchMore(rootIndex());
}

void CommentsView::paintEvent(QPaintEvent *event)
{
    m_collector.collected = false;
    QListView::paintEvent(event);
    if ((m_collector.collected || m_selecting || m_allSelected) && !m_collector.rowTexts.isEmpty())
        m_selectedText = joinRowTexts(m_collector.rowTexts);
    m_allSelected = false;
}
