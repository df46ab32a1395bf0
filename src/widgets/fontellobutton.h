#pragma once

#include "widgets/fontello.h"

#include <QColor>
#include <QPoint>
#include <QPushButton>
#include <QString>

// A square push button showing one glyph of the program's icon font, round
// (a circle) or with chosen rounded corners, styled entirely by a style
// sheet that it rebuilds whenever a setting changes. Setting a value equal
// to the stored one rebuilds nothing, so a bordered button keeps its border.
class FontelloButton : public QPushButton
{
    Q_OBJECT

public:
    // Corner bits: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
    using Corner = int;

    // A bordered button with corners of radius. It counts as square when
    // radius is 0 or less (a later rebuild then uses the corner style) and
    // as round otherwise; the first rebuild drops the border.
    FontelloButton(Fontello::Charset symbol, int size, int fontSize, int radius, int borderWidth,
                   QWidget *parent, const QColor &borderColor, const QColor &bgColor,
                   const QColor &color, const QColor &hoverBgColor, const QColor &hoverTextColor);
    // A borderless button on a transparent background; a circle unless
    // isSquare.
    FontelloButton(Fontello::Charset symbol, int size, QWidget *parent, bool isSquare,
                   const QColor &color, const QColor &hoverBgColor, const QColor &hoverTextColor);
    FontelloButton(QWidget *parent, Fontello::Charset symbol, int size, bool isSquare,
                   const QColor &color, const QColor &hoverBgColor, const QColor &hoverTextColor);

    Fontello::Charset symbol() const { return m_symbol; }
    int buttonSize() const { return m_size; }
    bool isSquare() const { return m_isSquare; }
    int fontSize() const { return m_fontSize; }
    // The glyph's pixel size as drawn: two glyphs have sizes of their own.
    int shownFontSize() const;
    double rotation() const { return m_rotation; }
    QPoint renderOffset() const { return m_renderOffset; }
    bool isHoverEnabled() const { return m_hoverEnabled; }

public slots:
    void setSymbol(Fontello::Charset symbol);
    void setSize(int size);
    void setIsSquare(bool isSquare);
    void setColor(const QColor &color);
    void setBgColor(const QColor &color);
    // Off: the button lets clicks and hover through to what lies below.
    void setHover(bool enabled);
    void setHoverBgColor(const QColor &hoverBgColor);
    void setHoverTextColor(const QColor &hoverTextColor);
    void setFontSize(int fontSize);
    void setBorder(Corner corner, int radius);
    void setBorder(Corner corner) { setBorder(corner, 0); }
    // Shown from the next paint.
    void setRotate(double angle) { m_rotation = angle; }
    void setRotate() { setRotate(0); }
    void setRenderOffset(const QPoint &off) { m_renderOffset = off; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setUp();
    void updateStyle();

    Fontello::Charset m_symbol;
    int m_size;
    bool m_isSquare;
    QColor m_bgColor;
    QColor m_color;
    QColor m_hoverBgColor;
    QColor m_hoverTextColor;
    int m_fontSize;
    QString m_cornerStyle;
    double m_rotation = 0;
    bool m_hoverEnabled = true;
    QPoint m_renderOffset;
};
