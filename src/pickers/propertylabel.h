#pragma once

#include <QColor>
#include <QFrame>
#include <QPoint>

class DigitLabel;
class QLabel;

// The clickable chip of one task property: a digit label (icon with an
// optional number), a bold text and a small round picture with a tool tip,
// side by side; each part is hidden until its owner gives it content. The
// chip holds no task data. Colour changes show from updateStyle(), a hover
// change or a resize.
class PropertyLabel : public QFrame
{
    Q_OBJECT

public:
    explicit PropertyLabel(QWidget *parent = nullptr);

    // Empty hides the text label.
    void setText(const QString &text);
    QString text() const;
    void setTextFont(const QFont &font);
    // Text and digit colour.
    void setTextColor(const QColor &color);
    // A null pixmap hides the picture (the tool tip stays). toolTip is plain
    // text (a user's name), never markup.
    void setIcon(const QPixmap &pixmap, const QString &toolTip);
    void hideIcon();
    int iconHeight() const;
    DigitLabel *digitLabel() const { return m_digit; }
    // Empty hides the digit label.
    void setDigitText(const QString &text);
    // The Font Awesome font at size pixels: negative takes the chip's glyph
    // size, 0 keeps the digit label's current pixel size.
    void setDigitIconFont(int size);
    void setDigitVisible(bool visible);
    void setBackgroundColor(const QColor &color);
    void setHoverColor(const QColor &color);
    void updateStyle();
    // The chip's top-left corner on the screen.
    QPoint globalPosition() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DigitLabel *m_digit;
    QLabel *m_text;
    QLabel *m_icon;
    QColor m_normal {Qt::transparent};
    QColor m_hover {0xec, 0xec, 0xec};
    QColor m_current {Qt::transparent};
    bool m_pressed = false;
    int m_margin;
};

// The chip height unit: the glyph size of the icon buttons times 64 / 40.
int propertyChipUnit();
