#pragma once

#include <QLabel>

class QColorDialog;

// A colour swatch: a press opens a colour dialog on the current colour; a
// chosen colour becomes the swatch's background and is reported.
class ColorPreviewWidget : public QLabel
{
    Q_OBJECT

public:
    explicit ColorPreviewWidget(QWidget *parent = nullptr);

    QColor backgroundColor() const;
    QColorDialog *colorDialog() const { return m_colorDialog; }

signals:
    void clicked();
    void colorChanged(const QColor &color);

public slots:
    void changeColor(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColorDialog *m_colorDialog;
};
