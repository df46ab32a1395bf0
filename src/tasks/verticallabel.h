#pragma once

#include <QLabel>

// A label that can show its text turned by 90 degrees clockwise; horizontal
// it is a plain QLabel.
class VerticalLabel : public QLabel
{
    Q_OBJECT

public:
    explicit VerticalLabel(QWidget *parent = nullptr);

    int orientation() const { return m_orientation; }
    // Stores the orientation (Qt::Horizontal or Qt::Vertical); the owner
    // relayouts and repaints.
    void setOrientation(int orientation) { m_orientation = orientation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_orientation = Qt::Horizontal;
};
