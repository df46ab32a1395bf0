#pragma once

#include <QString>
#include <QWidget>

class QPainter;

// A round progress indicator: the value is drawn as an arc of the palette's
// highlight colour over a ring of its base colour, clockwise from twelve
// o'clock, with the value as text in the middle. The widget paints its
// style-sheet background first, so "background-color" applies.
class RoundProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit RoundProgressBar(QWidget *parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    // Keeps maximum >= minimum and the value within the range.
    void setRange(double minimum, double maximum);

    // The text in the middle: "%v" is replaced by the value, "%p" by the
    // percentage of the range and "%m" by the maximum, each written with
    // decimals() digits after the point. An empty format shows no text.
    QString format() const { return m_format; }
    void setFormat(const QString &format);
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    // The text as it is drawn for the current value.
    QString text() const;

    // Widths of the ring and of the value's arc, in pixels.
    double outlinePenWidth() const { return m_outlinePenWidth; }
    void setOutlinePenWidth(double width);
    double dataPenWidth() const { return m_dataPenWidth; }
    void setDataPenWidth(double width);

    QSize sizeHint() const override;

public slots:
    // The value is clamped to the range.
    void setValue(double value);
    void setValue(int value) { setValue(double(value)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Fraction of the range that the value covers, 0 to 1.
    double fraction() const;
    QString number(double value) const;
    void drawText(QPainter &painter, const QRectF &ring);

    double m_minimum = 0;
    double m_maximum = 100;
    double m_value = 0;
    QString m_format = QStringLiteral("%p%");
    int m_decimals = 1;
    double m_outlinePenWidth = 1;
    double m_dataPenWidth = 1;
};
