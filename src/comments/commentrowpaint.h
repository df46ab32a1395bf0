#pragma once

#include "comments/commentitem.h"

#include <QColor>
#include <QFont>
#include <QRect>

class CommentRowsView;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

// Colours and glyphs more than one part of the row painting uses.
inline const QColor commentStarColor(0xc4, 0x45, 0x12);
inline const QColor commentCaptionBandColor(0xfb, 0xfb, 0xfb);
inline const QColor commentFrameColor(0xde, 0xde, 0xde);
constexpr ushort commentStarGlyph = 0xe811;

// The values of one paint call of a comment row, derived once at its start
// and shared by the parts that paint the row.
struct CommentRowPaint
{
    // The row of index as painted through painter in view.
    static CommentRowPaint of(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index, CommentRowsView *view);

    CommentRowsView *view = nullptr;
    const QStyleOptionViewItem *option = nullptr;
    CommentItem item;
    int row = 0;
    int rowCount = 0;
    bool isTopRow = false;
    bool isFirstRow = false;
    bool isLastRow = false;
    bool isBeforeLast = false;
    bool newComment = true;
    bool starred = false;
    bool unread = false;
    bool selectionActive = false;
    qreal dpr = 1;
    QFont font;
    QRect rect;
    QRect band;
    QRect pixmapRect;
    QRect content;
};
