#pragma once

#include <QColor>
#include <QLabel>

// A round counter badge of size x size that widens for counts of two and
// three digits and shrinks back for counts of ten and below.
class NotificationLabel : public QLabel
{
    Q_OBJECT

public:
    NotificationLabel(int size, const QColor &background, const QColor &textColor,
                      QWidget *parent = nullptr);

    void setCount(int count);
    int badgeSize() const { return m_badgeSize; }

private:
    int m_badgeSize = 0;
};
