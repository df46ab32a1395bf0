#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>

// The painted backgrounds of the gallery's tiles, by size, pixel ratio and
// the style sheets that reach them: tiles that look alike share one. A child
// of the application object, so that its pixmaps go with it; the hub keeps
// a guarded pointer (ImageButtonBig makes it on first use).
class TileBackgrounds : public QObject
{
public:
    using QObject::QObject;

    // Beyond this many, the pictures are dropped and made again.
    static constexpr int MaxPictures = 32;

    struct Picture
    {
        QPixmap pixmap;
        // All transparent: nothing to draw.
        bool blank = false;
    };
    QHash<QString, Picture> pictures;
};
