#pragma once

#include "comments/commentrowsview.h"

#include <QPoint>
#include <QTimer>

#include <functional>

class QAction;

// The list of a task's comment rows. Rows are not selectable items: the
// view keeps a text selection of its own, made by dragging with the left
// button over the comment column, or everything at once by a quick second
// press. The row delegate (CommentItemCacheDelegate) highlights it and hands
// back each row's selected text while it paints; the view joins those texts
// for "Copy selected text", its context menu and the copy key. It also tells
// the delegate while the wheel turns, and shows a pointing hand over the
// delegate's active zones.
class CommentsView : public CommentRowsView
{
    Q_OBJECT

public:
    // Milliseconds on a monotonic clock; the quick second press reads it.
    using Clock = std::function<qint64()>;
    static constexpr int WheelPauseMs = 500;
    // A second press this soon after the last normal one selects all.
    static constexpr int QuickPressMinMs = 6;
    static constexpr int QuickPressMaxMs = 349;

    explicit CommentsView(QWidget *parent = nullptr, Clock clock = Clock());

    void clearTextSelection();

    bool selecting() const override { return m_selecting; }
    bool hasSelection() const override { return m_hasSelection; }
    QPoint selectionStart() const override { return m_selectionStart; }
    QPoint selectionEnd() const override { return m_selectionEnd; }
    int selectionFirstRow() const override { return qMin(m_selectionStartRow, m_selectionEndRow); }
    int selectionLastRow() const override { return qMax(m_selectionStartRow, m_selectionEndRow); }
    bool wheelScrolling() const override { return m_wheelScrolling; }
    TextCollector &textCollector() override { return m_collector; }
    QString selectedText() const { return m_selectedText; }
    QAction *copyAction() const { return m_copyAction; }

    // The comment column in viewport coordinates.
    QRect commentColumn() const;
    void placeOverViewport(QWidget *widget, int y) const override;
    // The rows' texts joined as the clipboard gets them (before trimming).
    static QString joinRowTexts(const QStringList &rowTexts);

public slots:
    // Puts the selected text, trimmed, on the clipboard.
    void copySelectedText();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Scrolling leaves the item view's hover index (which no row shows)
    // where it was: the base class asks the display server for the
    // pointer's place on every step to move it.
    void verticalScrollbarValueChanged(int value) override;

private:
    void showContextMenu(const QPoint &position);
    QPoint toContent(const QPoint &viewportPosition) const;
    int rowAt(const QPoint &viewportPosition) const;
    void selectAll() override;

    Clock m_clock;
    bool m_selecting = false;
    bool m_hasSelection = true;
    QPoint m_selectionStart;
    QPoint m_selectionEnd;
    TextCollector m_collector;
    QAction *m_copyAction;
    QString m_selectedText;
    bool m_allSelected = false;
    bool m_wheelScrolling = false;
    QTimer m_wheelTimer;
    bool m_leftButtonDown = false;
    int m_selectionStartRow = -1;
    int m_selectionEndRow = -1;
    // The time of the last normal left press; none before the first one.
    bool m_pressedBefore = false;
    qint64 m_lastNormalPress = 0;
};
