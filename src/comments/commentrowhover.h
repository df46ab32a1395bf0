#pragma once

#include <QModelIndex>

// The hover state of the comment rows, members of the row delegate: the row
// under the mouse (only its row is compared) and what of it the mouse is
// over. The mouse handling writes it; the painting and the view's cursor
// read it.
struct CommentRowHover
{
    QModelIndex &hoveredIndex;
    bool &replyHovered;
    bool &starHovered;
    bool &contentHovered;
    bool &linkHovered;
};
