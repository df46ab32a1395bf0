#pragma once

#include <QLabel>

// A label that can paint its text itself, line by line from the top-left
// contents corner, cutting the last line that fits with an ellipsis at the
// right. Off by default: until setElideEnabled(true) it paints exactly as a
// QLabel, and a label showing a pixmap always does.
class ElidedLabel2 : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel2(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Takes effect at the next paint; does not repaint.
    void setElideEnabled(bool enabled) { m_elideEnabled = enabled; }
    bool isElideEnabled() const { return m_elideEnabled; }

signals:
    // From a paint, whenever the answer to "was the text cut?" changes. The
    // first answer is compared with true, so a text that fits reports false
    // once and a cut one reports nothing at first.
    void textElided(bool elided);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Draws the text line by line; returns whether some text did not fit.
    bool paintElided();

    bool m_elideEnabled = false;
    bool m_lastElided = true;
};
