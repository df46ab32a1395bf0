#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The EXIF header of the program's pictures, reduced to the tags it writes
// and reads: ImageDescription (270) and Software (305) in IFD0,
// DateTimeOriginal (36867) in the EXIF sub-IFD.
//
// Writing produces the TIFF structure in little-endian byte order ("II", 42,
// IFD0 with the description when there is one, Software and the EXIF sub-IFD
// pointer 34665, the sub-IFD with DateTimeOriginal, no thumbnail IFD). Reading accepts either byte
// order and is bounded by the bytes given: offsets and counts that point outside them are ignored,
// never followed.
class ExifHeader
{
public:
    enum Tag : quint16 {
        ImageDescription = 270,
        Software = 305,
        ExifIfdPointer = 34665,
        DateTimeOriginal = 36867,
    };

    // The six bytes that begin an EXIF APP1 payload: "Exif" and two zeros.
    static QByteArray jpegPrefix();
    // The EXIF text form of a date-time, "yyyy:MM:dd HH:mm:ss".
    static QString formatDateTime(const QDateTime &dateTime);
    // The header the program stamps into its pictures: the software text,
    // the time given (now, unless told) as DateTimeOriginal and, when one is
    // given, an ImageDescription.
    static ExifHeader stamp(const QString &software,
                            const QDateTime &when = QDateTime::currentDateTime(),
                            const std::optional<QString> &description = std::nullopt);

    QString software() const { return m_software; }
    void setSoftware(const QString &text) { m_software = text; }
    // The DateTimeOriginal text as stored, normally "yyyy:MM:dd HH:mm:ss".
    QString dateTimeOriginal() const { return m_dateTimeOriginal; }
    void setDateTimeOriginal(const QString &text) { m_dateTimeOriginal = text; }
    // The ImageDescription text; none when the header has no such tag.
    std::optional<QString> imageDescription() const { return m_imageDescription; }
    void setImageDescription(const std::optional<QString> &text) { m_imageDescription = text; }

    // The serialised TIFF structure.
    QByteArray toTiff() const;
    // jpegPrefix() and the TIFF structure: the payload of an APP1 segment.
    // Empty when it would not fit into one segment.
    QByteArray toJpegPayload() const;

    // Replaces the texts with those of a TIFF structure (an absent tag gives
    // an empty text, or no description). False, with the texts emptied, when
    // the bytes hold no readable TIFF header and first IFD.
    bool loadFromTiff(const QByteArray &tiff);
    // The same for the first EXIF APP1 segment of a JPEG stream, looked for
    // among the segments before the first scan. False when the stream is no
    // JPEG, is cut short in its headers or has no readable EXIF segment.
    bool loadFromJpeg(const QByteArray &jpeg);

private:
    QString m_software;
    QString m_dateTimeOriginal;
    std::optional<QString> m_imageDescription;
};
