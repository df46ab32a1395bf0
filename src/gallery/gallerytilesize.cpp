#include "gallery/gallerytilesize.h"

#include "widgets/uimetrics.h"

GalleryTileSize::GalleryTileSize(int side, int gap)
    : m_side(side)
    , m_gap(gap)
    , m_sideAtCtrl(side)
{ }

bool GalleryTileSize::step(bool upSize)
{
    if (!upSize && m_side <= scaledPx(80))
        return false;
    int step = m_gap;
    if (m_side > scaledPx(300))
        step = 4 * m_gap;
    else if (m_side > scaledPx(100))
        step = 2 * m_gap;
    m_side += upSize ? step : -step;
    m_changed = true;
    return true;
}

void GalleryTileSize::ctrlDown(bool fromWindow)
{
    if (m_ctrlHeld)
        return;
    m_ctrlHeld = true;
    if (fromWindow)
        m_sideAtCtrl = m_side;
}

bool GalleryTileSize::ctrlUp(bool *dropRendered)
{
    *dropRendered = false;
    if (!m_ctrlHeld)
        return false;
    m_ctrlHeld = false;
    if (!m_changed)
        return false;
    m_changed = false;
    // A plain pixel count, as the cache's own cap.
    *dropRendered = m_side != m_sideAtCtrl && m_side <= 180;
    return true;
}
