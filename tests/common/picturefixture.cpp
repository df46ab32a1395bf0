#include "picturefixture.h"

#include "fakeservice.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>

namespace picturefixture {

QPixmap filled(const QColor &color, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray imageBytes(const QColor &color, const char *format, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return encoded(image, format);
}

QString serve(FakeService &service, const QString &path, const QByteArray &bytes, int delayMs,
              int status)
{
    const bool scripted
        = service.script(QJsonObject {{"path", path},
                                      {"bodyBase64", QString::fromLatin1(bytes.toBase64())},
                                      {"delayMs", delayMs},
                                      {"status", status},
                                      {"times", 0}});
    return scripted ? service.baseUrl() + path : QString();
}

} // namespace picturefixture
