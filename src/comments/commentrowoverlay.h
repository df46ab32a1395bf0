#pragma once

#include "comments/commentrowhover.h"

class QPainter;
struct CommentRowPaint;

// What the comment rows draw and move on every paint beyond their stored
// pixmaps: the depth guides of replies, the hover controls (reply bar,
// reply button, star), the typing line, and the control bar and comment
// editor floating over the list.
class CommentRowOverlay
{
public:
    // hover: the delegate's hover members, read.
    explicit CommentRowOverlay(CommentRowHover hover);

    void paintDepthGuides(QPainter *painter, const CommentRowPaint &p) const;
    void paintHoverControls(QPainter *painter, const CommentRowPaint &p) const;
    void placeHostedWidgets(QPainter *painter, const CommentRowPaint &p) const;

private:
    CommentRowHover m_hover;
};
