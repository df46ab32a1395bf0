#pragma once

#include "capture_frame/drawer/coloredrectangle.h"

#include <QImage>

// A pixelated area of the captured picture. The picture is recomputed on
// every change; its block size grows with the earlier pixelated areas it
// covers, so pixelating an area twice changes it visibly.
class PixelatorRectangle : public ColoredRectangle
{
    Q_OBJECT

public:
    // bounds: the creator's selection rectangle, to which painting is
    // clipped; it must outlive the object. tag: the undo index at creation.
    PixelatorRectangle(const QRect *bounds, const QRect &initial, QImage source, int tag);
    ~PixelatorRectangle() override;

    int type() const override { return 5; }
    void paint(QPainter *painter) override;
    bool contains(const QPoint &point) const override;
    // The rectangle spanned by the start point and the pointer.
    void setEndPoint(const QPoint &point) override;

    QImage pixelated() const { return m_pixelated; }
    // The block side for the current rectangle: 8, times the number of
    // earlier areas covered by more than 30 %.
    int blockSize() const;

private:
    void pixelate();

    QImage m_source;
    QImage m_pixelated;
    const QRect *m_bounds;
    QPoint m_anchor;
};
