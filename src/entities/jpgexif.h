#pragma once

#include <QDateTime>
#include <QString>

// The EXIF data of a screenshot: the Software text and DateTimeOriginal.
struct JpgExif
{
    QString software;
    QDateTime dateTime;
};
