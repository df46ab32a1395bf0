#include "recording/typedkeyscaption.h"

#include "tracking/keymouseeventstracker.h"
#include "widgets/uimetrics.h"

#include <QFontMetrics>
#include <QMutexLocker>
#include <QObject>
#include <QPainter>

void TypedKeysCaption::subscribe(QObject *context)
{
    QObject::connect(KeyMouseEventsTracker::instance(), &KeyMouseEventsTracker::keyPressed, context,
                     [this](const QString &keySequence) { keyPressed(keySequence); });
}

void TypedKeysCaption::keyPressed(const QString &keySequence)
{
    QMutexLocker lock(&m_mutex);
    m_text = keySequence;
    m_sincePress.restart();
}

QString TypedKeysCaption::currentText()
{
    QMutexLocker lock(&m_mutex);
    if (!m_text.isNull() && (!m_sincePress.isValid() || m_sincePress.elapsed() > showMs))
        m_text = QString();
    return m_text;
}

void TypedKeysCaption::paint(QImage &image, const QString &text, double dpr)
{
    if (text.isEmpty() || image.isNull())
        return;
    QPainter painter(&image);
    QFont font = painter.font();
    int pixelSize = scaledPx(36);
    font.setPixelSize(pixelSize);
    // Shrinks until the text fits the frame's width.
    while (pixelSize > 1 && QFontMetrics(font).horizontalAdvance(text) >= image.width()) {
        font.setPixelSize(--pixelSize);
    }
    const QFontMetrics metrics(font);
    const int boxWidth = int(metrics.horizontalAdvance(text) * 1.01);
    QRect box(0, 0, boxWidth, metrics.height());
    const QRect frame = image.rect();
    box.moveCenter(QPoint(roundHalfAway((frame.left() + frame.right()) / 2 / dpr),
                          roundHalfAway((frame.top() + frame.bottom()) / 2 / dpr)));
    box.moveBottom(int(image.height() / dpr - px20) - 1);
    painter.fillRect(box, QColor(0, 0, 0, 150));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}
