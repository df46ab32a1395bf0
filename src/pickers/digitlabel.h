#pragma once

#include <QBrush>
#include <QFont>
#include <QLabel>
#include <QPen>

// A label (picture, glyph or text) with an optional number painted over its
// bottom-right corner as an outlined text path. No number is painted until
// setNumber() is called; 0 paints "0".
class DigitLabel : public QLabel
{
    Q_OBJECT

public:
    explicit DigitLabel(QWidget *parent = nullptr);

    void setNumber(int number);
    // The widget's font at pixelSize and weight; bold then decides the final
    // weight: 75 when set, else 50.
    void setNumberFont(int pixelSize, int weight, bool bold);
    void setNumberBrush(const QColor &color);
    // The outline's colour and width; the number then ends width pixels
    // left of the right edge, its baseline on the bottom edge.
    void setNumberOutline(const QColor &color, int width);

    QString numberText() const { return m_number; }
    QFont numberFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_font;
    QBrush m_brush {Qt::black};
    QPen m_pen;
    int m_rightInset = 4;
    int m_bottomInset = 4;
    QString m_number;
};
