#pragma once

#include <QCache>
#include <QRegion>
#include <QSize>
#include <QString>

// Masks of video rows with rounded corners, kept by size and corners: the
// video rows of a thread mostly have a few sizes, so the rows of one list
// share them.
class RoundedMaskTable
{
public:
    static constexpr int MaxMasks = 32;

    // corners: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
    QRegion mask(const QSize &size, int corners);

    // The mask of a label of that size and corners, drawn at a 1.5 pixel
    // inset so that the antialiased edge falls inside.
    static QRegion build(const QSize &size, int corners);

private:
    QCache<QString, QRegion> m_masks {MaxMasks};
};
