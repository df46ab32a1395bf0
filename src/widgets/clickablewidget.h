#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A plain panel with a background colour, #ececec while the pointer is over
// it, optional rounded corners, that emits clicked() for a left click. Its
// sheet has no selector, so the background reaches the widgets inside too.
//
// Every release ends the hover state, so a second click in place emits
// nothing until the pointer leaves and enters again.
class ClickableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ClickableWidget(QWidget *parent = nullptr);

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }
    bool isHovered() const { return m_hovered; }
    void setBorderRadius(int corners, int radius);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColor(const QColor &color);

    bool m_pressed = false;
    bool m_clickable = true;
    bool m_hovered = false;
    QColor m_backgroundColor;
    QColor m_hoverBackgroundColor;
    QString m_cornerStyle;
};
