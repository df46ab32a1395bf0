#pragma once

#include "widgets/elidedlabel2.h"

#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QSize>
#include <QString>

// The button of the interface: a label (text, icon-font glyph or picture)
// that reports presses, clicks and hover, restyles itself in normal, hover
// and disabled colours with optional rounded corners, and can swap a normal
// and a hover picture.
//
// A click is a left press on the label followed by a release of any button
// inside it; a release outside after a left press is a cancel. The signals
// come even when the label is not clickable (that only drops the hand cursor
// and the hover look); a disabled label gets no mouse events.
//
// The style sheet selects the exact class names ClickableLabel,
// ClickableMicLabel and ScreenButton, so subclasses with a class name of
// their own keep the application style. Hovering switches a dynamic
// property between the normal and the hover rule of one sheet instead of
// writing a new sheet, so it repolishes this label only.
class ClickableLabel : public ElidedLabel2
{
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ClickableLabel() override;

    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }
    // True between a left press and the next release, also in the slots of
    // clicked() and cancelled().
    bool isPressed() const { return m_pressed; }
    // Entering and leaving then only repaint: for subclasses that paint
    // their own hover state.
    void setCustomPaint(bool customPaint) { m_customPaint = customPaint; }
    void setUnderlineOnHover(bool underline) { m_underlineOnHover = underline; }

    // These two restyle at once with the normal colours.
    void setTextColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    // These show from the next restyle.
    void setHoverTextColor(const QColor &color) { m_hoverTextColor = color; }
    void setHoverBackgroundColor(const QColor &color) { m_hoverBackgroundColor = color; }
    void setDisabledTextColor(const QColor &color) { m_disabledTextColor = color; }

    QColor textColor() const { return m_textColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor hoverTextColor() const { return m_hoverTextColor; }
    QColor hoverBackgroundColor() const { return m_hoverBackgroundColor; }

    // Rounds the corners of the corner set (1 top-left, 2 top-right,
    // 4 bottom-left, 8 bottom-right) and restyles with the normal colours.
    void setBorderRadius(int corners, int radius);
    void setRadius(int radius);

    // The Font Awesome font at pixelSize, or at iconFontPixelSize for 0 or
    // less, in defaultTextColor; the text is then a Font Awesome character.
    void applyDefaultFont(int pixelSize = 0);

    // Pictures. Each shows the normal picture.

    // Both pictures as given; the background becomes transparent at the
    // next restyle.
    void setPixmaps(const QPixmap &normal, const QPixmap &hover);
    // The source centred on a disc of the background colour, and for hover
    // on a disc of the hover background colour, at size in interface pixels.
    void setIcon(const QPixmap &source, const QSize &size);
    // As setIcon, with the hover disc kept margins (interface pixels) inside
    // the picture; the normal picture has none.
    void setIconWithMargins(const QPixmap &source, const QSize &size, const QMargins &margins);
    void setRoundedPixmap(const QPixmap &source, const QSize &size, int radius,
                          const QColor &color);
    // setRoundedPixmap again from the source it was last given.
    void updateRoundedPixmap(const QSize &size, int radius, const QColor &color);
    void setRoundedRectPixmap(const QPixmap &source, const QSize &size, int radius);
    void setVideoThumbnail(const QPixmap &source, const QSize &size, int radius, bool playIcon);
    // The hover picture takes hoverSize when it is valid, else size.
    void setScaledPixmaps(const QPixmap &normal, const QSize &size, const QPixmap &hover,
                          const QSize &hoverSize = QSize());
    // A negative hover height or width takes the normal one.
    void setPixmapsScaledToHeight(const QPixmap &normal, int height, const QPixmap &hover,
                                  int hoverHeight = -1);
    void setPixmapsScaledToWidth(const QPixmap &normal, int width, const QPixmap &hover,
                                 int hoverWidth = -1);
    QPixmap normalPixmap() const { return m_normalPixmap; }
    QPixmap hoverPixmap() const { return m_hoverPixmap; }
    // Shows no picture; the stored ones stay.
    void clearPixmap();

    // What leaving does, then hover(false).
    void resetHoverState();

    // The sheet for these colours, as this label writes it: the normal rule
    // for each class name, with the disabled text colour when disabled.
    QString styleSheetFor(const QColor &text, const QColor &background) const;

signals:
    void clicked();
    void pressed();
    void cancelled();
    void hover(bool ishover);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

    // Shows the normal (false) or hover (true) colours.
    void restyle(bool hoverLook);

private:
    QString rules(const QColor &text, const QColor &background,
                  const QString &selectorSuffix) const;
    void showNormalPixmap();
    // Both icon pictures at ratio; the background goes transparent.
    void showIconPixmaps(const QPixmap &normal, const QPixmap &hover, double ratio);
    // What a leave shows: normal colours, no underline, the normal picture.
    void showIdleLook();
    // Underlines the font, or takes the underline away, when underlining on
    // hover is on.
    void setUnderline(bool underline);
    QPixmap scaledToSize(QPixmap source, const QSize &size) const;
    // Scaled to a width (Horizontal) or height (Vertical), in interface pixels.
    QPixmap scaledToLength(QPixmap source, int length, Qt::Orientation side) const;

    bool m_customPaint = false;
    bool m_pressed = false;
    bool m_clickable = true;
    QColor m_textColor;
    QColor m_backgroundColor;
    QColor m_hoverTextColor;
    QColor m_hoverBackgroundColor;
    QPixmap m_normalPixmap;
    QPixmap m_hoverPixmap;
    QPixmap m_sourcePixmap;
    QString m_cornerStyle;
    bool m_underlineOnHover = false;
    QColor m_disabledTextColor;
};
