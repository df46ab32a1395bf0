#pragma once

// What the parts of the row delegate's painting share about one row.

#include "comments/commentdelegate.h"

#include <QFont>
#include <QRect>
#include <QStyleOptionViewItem>

#include <QColor>

// Colours and glyphs more than one part of the painting uses.
inline const QColor commentStarColor(0xc4, 0x45, 0x12);
constexpr ushort commentStarGlyph = 0xe811;

// The values of one paint call, derived once at its start.
struct CommentItemCacheDelegate::RowPaint
{
    CommentsView *view = nullptr;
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
