#include "notificationlabel.h"

NotificationLabel::NotificationLabel(int size, const QColor &background, const QColor &textColor,
                                     QWidget *parent)
    : QLabel(parent)
    , m_badgeSize(size)
{
    setMouseTracking(false);
    setContentsMargins(0, 0, 0, 0);
    setFixedSize(size, size);
    QFont badgeFont = font();
    badgeFont.setFamily(QStringLiteral("Open Sans"));
    badgeFont.setWeight(QFont::Black);
    badgeFont.setStyleStrategy(QFont::PreferAntialias);
    badgeFont.setPixelSize(qMax(1, int(size * 0.55)));
    setFont(badgeFont);
    setStyleSheet(QStringLiteral("NotificationLabel {    border-radius: %1px;   "
                                 "background-color: %2;   color: %3;   border: none;   "
                                 "margin: 0px;   padding: 0px 2px;}")
                      .arg(size / 2)
                      .arg(background.name(), textColor.name()));
    setAlignment(Qt::AlignCenter);
}

void NotificationLabel::setCount(int count)
{
    setText(QString::number(count));
    int width = m_badgeSize;
    if (count > 99)
        width = 2 * m_badgeSize;
    else if (count > 10)
        width = int(m_badgeSize * 1.3);
    setFixedSize(width, m_badgeSize);
}
