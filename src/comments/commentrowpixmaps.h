#pragma once

#include <QCache>
#include <QPixmap>

#include <functional>

class CommentRowSheet;
class CommentRowSizer;
class QPainter;
struct CommentRowPaint;

// The rendered comment rows: each row's piece of the sheet with its content
// drawn once into a pixmap, kept in the cache it is given (by row number,
// at its cost in bytes) and drawn from there on later paints.
class CommentRowPixmaps
{
public:
    // Draws a row's body on its row pixmap; answers whether that pixmap may
    // be kept.
    using Body = std::function<bool(QPainter *rowPainter)>;

    // rowPixmaps: the delegate's cache; the sheet and the measured text
    // documents come from sheet and sizer.
    CommentRowPixmaps(QCache<int, QPixmap> &rowPixmaps, const CommentRowSheet &sheet,
                      const CommentRowSizer &sizer);

    // Whether the row's stored pixmap fits the row as it paints now.
    bool hasUsable(const CommentRowPaint &p) const;
    // Draws the row's stored pixmap, or renders it (sheet, then the body:
    // the row kind's own without one) and stores it.
    void paint(QPainter *painter, const CommentRowPaint &p, const Body &body = Body()) const;
    void remove(int row) const { m_rowPixmaps.remove(row); }

private:
    // The body of a header, text, note, "edited" or separator row.
    void paintBody(QPainter *painter, const CommentRowPaint &p) const;

    QCache<int, QPixmap> &m_rowPixmaps;
    const CommentRowSheet &m_sheet;
    const CommentRowSizer &m_sizer;
};
