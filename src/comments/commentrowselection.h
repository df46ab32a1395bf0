#pragma once

class QPainter;
class QRect;
struct CommentRowPaint;

// The comments view's text selection on a row: the selected words of the
// row's text highlighted, and their plain text handed to the view's
// collector.
class CommentRowSelection
{
public:
    // The row's text laid out in textRect.
    void paint(QPainter *painter, const CommentRowPaint &p, const QRect &textRect) const;
};
