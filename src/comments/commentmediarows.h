#pragma once

#include <QSet>

class CommentRowPixmaps;
class CommentRowPlayers;
class CommentRowSelection;
class QPainter;
class QPixmap;
class QRect;
struct CommentRowPaint;

// The picture and video rows of the comment list: a picture framed and
// rounded on its backdrop, a video's frame around its player, each with its
// caption band, rendered once into the row's pixmap; a picture that is
// still downloading is asked for, and its row rendered again when it came.
class CommentMediaRows
{
public:
    CommentMediaRows(const CommentRowPixmaps &pixmaps, const CommentRowPlayers &players,
                     const CommentRowSelection &selection);

    void paintImageRow(QPainter *painter, const CommentRowPaint &p) const;
    void paintVideoRow(QPainter *painter, const CommentRowPaint &p) const;
    // Forgets that one row's picture, or any, is awaited.
    void forget(int row) { m_picturesAwaited.remove(row); }
    void clear() { m_picturesAwaited = {}; }

private:
    // Frame, backdrop, picture, caption band and border on the row's pixmap;
    // answers the caption's text box (empty without caption).
    QRect paintImageBody(QPainter *painter, const CommentRowPaint &p, const QPixmap &framed) const;

    const CommentRowPixmaps &m_pixmaps;
    const CommentRowPlayers &m_players;
    const CommentRowSelection &m_selection;
    // Picture rows whose stored pixmap was rendered before their picture
    // arrived: rendered again once the picture is on the file.
    mutable QSet<int> m_picturesAwaited;
};
