#pragma once

#include <QSize>

// The size of the gallery's square tiles and the Ctrl+wheel steps that
// change it: the grid cell is the tile and a gap, a wheel step grows or
// shrinks the side by the gap (twice that above 100 pixels, four times
// above 300), never below 80. Sizes are in scaled pixels, as the window
// lays them out.
class GalleryTileSize
{
public:
    // side: the tile's side; gap: the space between tiles.
    GalleryTileSize(int side, int gap);

    int side() const { return m_side; }
    int gap() const { return m_gap; }
    QSize tileSize() const { return {m_side, m_side}; }
    QSize gridSize() const { return tileSize() + QSize(m_gap, m_gap); }

    // One wheel step; false when the side stays (the smallest one and a
    // step down).
    bool step(bool upSize);

    bool isCtrlHeld() const { return m_ctrlHeld; }
    // A Ctrl press from the window remembers the side it started at (one
    // the input hook reports does not).
    void ctrlDown(bool fromWindow);
    // Forgets the press without a reload (the window hides or shows).
    void forgetCtrl() { m_ctrlHeld = false; }
    // The Ctrl release after a press: whether the grid is to be loaded
    // again (the side changed meanwhile). dropRendered: whether the rendered
    // thumbnails are to go too (the side differs from the one at the press
    // and is at most 180 pixels).
    bool ctrlUp(bool *dropRendered);

private:
    int m_side;
    int m_gap;
    int m_sideAtCtrl;
    bool m_ctrlHeld = false;
    bool m_changed = false;
};
