#pragma once

#include <QDataStream>
#include <QDateTime>
#include <QMetaType>
#include <QString>

// The metadata of one recent screenshot: its local name (or its id on the
// service once uploaded), its EXIF Software text and the time it was taken.
// Registered as "ImagesProp"; the data-stream form is the three fields in
// this order, as the per-user cache stores them.
struct ImagesProp
{
    QString name;
    QString software;
    QDateTime dateTime;

    // Registers the type and its stream operators; safe to call again.
    static void registerType();
};

QDataStream &operator<<(QDataStream &out, const ImagesProp &prop);
QDataStream &operator>>(QDataStream &in, ImagesProp &prop);

Q_DECLARE_METATYPE(ImagesProp)
