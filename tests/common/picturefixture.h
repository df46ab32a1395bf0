#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class FakeService;

// Pictures for the tests of classes that show or download them.
namespace picturefixture {

// A pixmap of one colour.
QPixmap filled(const QColor &color, const QSize &size = QSize(8, 8));
// The bytes of image in format ("PNG", "JPG" ...), as a file holds them.
QByteArray encoded(const QImage &image, const char *format = "PNG");
// The bytes of a picture of one colour in format.
QByteArray imageBytes(const QColor &color, const char *format = "PNG",
                      const QSize &size = QSize(8, 8));
// Serves bytes at path below the service session every time it is asked,
// after delayMs and with status; the address to download them from, or an
// empty one when the service refused the script.
QString serve(FakeService &service, const QString &path, const QByteArray &bytes, int delayMs = 0,
              int status = 200);

} // namespace picturefixture
