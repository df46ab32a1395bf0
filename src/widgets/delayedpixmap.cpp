#include "delayedpixmap.h"

DelayedPixmap::DelayedPixmap(QObject *parent)
    : QObject(parent)
{ }

void DelayedPixmap::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
}
