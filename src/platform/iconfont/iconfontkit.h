#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Paints glyphs of the Font Awesome 4.7 icon font: icons of a character in a
// colour, and fonts of the family at a pixel size. One object per process
// (Globals::awesome), GUI thread only.
class IconFontKit : public QObject
{
    Q_OBJECT

public:
    // The glyph colour of an icon without a "color" option.
    static const QColor defaultColor;
    // Where the program keeps the font.
    static const QString defaultFontResource;

    explicit IconFontKit(QObject *parent = nullptr);

    // Registers the font file with the application's font database. When it
    // cannot be loaded, logs "Font awesome font could not be loaded!", returns
    // false and icons stay empty.
    bool initFontAwesome(const QString &fontFile = defaultFontResource);

    // The family name of the loaded font; empty before a successful load.
    QString fontName() const { return m_family; }
    // A font of the family at a pixel size (the size is ignored below 1).
    QFont font(int pixelSize) const;
    // The icon of one glyph. Options: "color" (QColor) is the glyph colour.
    QIcon icon(int character, const QVariantMap &options = QVariantMap()) const;

private:
    QString m_family;
};
