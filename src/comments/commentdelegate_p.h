#pragma once

// What the parts of the row delegate's painting share about one row.

#include "comments/commentdelegate.h"

#include <QFont>
#include <QRect>
#include <QStyleOptionViewItem>
#include <QTextDocument>

#include <memory>

#include <QColor>

// Colours and glyphs more than one part of the painting uses.
inline const QColor commentStarColor(0xc4, 0x45, 0x12);
inline const QColor commentCaptionBandColor(0xfb, 0xfb, 0xfb);
inline const QColor commentFrameColor(0xde, 0xde, 0xde);

class QPainter;
// A media row's caption text drawn through a transparent pixmap at the
// painter's ratio.
void drawCommentCaption(QPainter *painter, const QString &html, const QRect &box, const QFont &font,
                        qreal dpr);
constexpr ushort commentStarGlyph = 0xe811;

// A text row's document as its height was measured.
struct CommentItemCacheDelegate::MeasuredText
{
    QString html;
    int width = 0;
    QFont font;
    std::unique_ptr<QTextDocument> document;
};

// The values of one paint call, derived once at its start.
struct CommentItemCacheDelegate::RowPaint
{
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
