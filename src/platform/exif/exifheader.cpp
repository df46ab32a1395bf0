#include "exifheader.h"

#include "platform/exif/jpegstream.h"

#include <optional>

namespace {

constexpr quint16 kTypeAscii = 2;
constexpr quint16 kTypeLong = 4;
constexpr quint16 kTypeIfd = 13;
constexpr int kEntrySize = 12;

// Little-endian TIFF output.
class TiffWriter
{
public:
    void u16(quint16 value)
    {
        m_out.append(char(value & 0xFF));
        m_out.append(char(value >> 8));
    }
    void u32(quint32 value)
    {
        u16(quint16(value & 0xFFFF));
        u16(quint16(value >> 16));
    }
    // An IFD entry of an ASCII value whose bytes (NUL included) go inline when
    // they fit into four bytes, else to dataOffset.
    void asciiEntry(quint16 tag, const QByteArray &value, quint32 dataOffset)
    {
        u16(tag);
        u16(kTypeAscii);
        u32(quint32(value.size()));
        if (value.size() <= 4) {
            m_out.append(value);
            m_out.append(4 - value.size(), '\0');
        } else {
            u32(dataOffset);
        }
    }
    // Out-of-line value bytes, padded to an even offset.
    void data(const QByteArray &value)
    {
        if (value.size() <= 4)
            return;
        m_out.append(value);
        if (value.size() % 2)
            m_out.append('\0');
    }
    QByteArray result() const { return m_out; }

private:
    QByteArray m_out;
};

// Where out-of-line bytes of a value take up room after an IFD.
quint32 outOfLineSize(const QByteArray &value)
{
    return value.size() <= 4 ? 0 : quint32(value.size() + value.size() % 2);
}

QByteArray asciiValue(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    bytes.append('\0');
    return bytes;
}

// Bounded reads from a TIFF structure of either byte order.
class TiffReader
{
public:
    explicit TiffReader(const QByteArray &bytes)
        : m_bytes(bytes)
    { }

    bool readHeader(quint32 &firstIfd)
    {
        if (m_bytes.size() < 8)
            return false;
        if (m_bytes.startsWith("II"))
            m_littleEndian = true;
        else if (m_bytes.startsWith("MM"))
            m_littleEndian = false;
        else
            return false;
        quint16 magic = 0;
        return u16(2, magic) && magic == 42 && u32(4, firstIfd);
    }

    bool fits(quint64 offset, quint64 count) const
    {
        return offset <= quint64(m_bytes.size()) && count <= quint64(m_bytes.size()) - offset;
    }

    bool u16(quint64 at, quint16 &value) const
    {
        if (!fits(at, 2))
            return false;
        const auto *p = reinterpret_cast<const quint8 *>(m_bytes.constData() + at);
        value = m_littleEndian ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]);
        return true;
    }

    bool u32(quint64 at, quint32 &value) const
    {
        quint16 a = 0;
        quint16 b = 0;
        if (!u16(at, a) || !u16(at + 2, b))
            return false;
        value = m_littleEndian ? quint32(b) << 16 | a : quint32(a) << 16 | b;
        return true;
    }

    // Calls visit(tag, type, count, entryOffset) for every entry of the IFD
    // that lies wholly inside the bytes; false when not even its count does.
    template<typename Visit> bool forEachEntry(quint32 ifd, Visit visit) const
    {
        quint16 count = 0;
        if (!u16(ifd, count))
            return false;
        for (quint64 i = 0; i < count; ++i) {
            const quint64 entry = quint64(ifd) + 2 + i * kEntrySize;
            quint16 tag = 0;
            quint16 type = 0;
            quint32 values = 0;
            if (!fits(entry, kEntrySize) || !u16(entry, tag) || !u16(entry + 2, type)
                || !u32(entry + 4, values))
                break;
            visit(tag, type, values, entry);
        }
        return true;
    }

    // The text of an ASCII entry up to its first NUL; empty for another type
    // or a value outside the bytes.
    QString ascii(quint16 type, quint32 count, quint64 entry) const
    {
        if (type != kTypeAscii || count == 0)
            return {};
        quint64 at = entry + 8;
        if (count > 4) {
            quint32 offset = 0;
            if (!u32(entry + 8, offset))
                return {};
            at = offset;
        }
        if (!fits(at, count))
            return {};
        QByteArray bytes = m_bytes.mid(int(at), int(count));
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        return QString::fromUtf8(bytes);
    }

private:
    const QByteArray &m_bytes;
    bool m_littleEndian = true;
};

} // namespace

QByteArray ExifHeader::jpegPrefix()
{
    return QByteArray("Exif\0\0", 6);
}

QString ExifHeader::formatDateTime(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

ExifHeader ExifHeader::stamp(const QString &software, const QDateTime &when,
                             const std::optional<QString> &description)
{
    ExifHeader header;
    header.setSoftware(software);
    header.setDateTimeOriginal(formatDateTime(when));
    header.setImageDescription(description);
    return header;
}

QByteArray ExifHeader::toTiff() const
{
    const QByteArray description
        = m_imageDescription ? asciiValue(*m_imageDescription) : QByteArray();
    const QByteArray software = asciiValue(m_software);
    const QByteArray dateTime = asciiValue(m_dateTimeOriginal);

    // IFD0's entries in ascending tag order, their long values after it.
    constexpr quint32 ifd0 = 8;
    const quint16 ifd0Entries = m_imageDescription ? 3 : 2;
    const quint32 ifd0Size = 2 + ifd0Entries * kEntrySize + 4;
    const quint32 descriptionAt = ifd0 + ifd0Size;
    const quint32 softwareAt = descriptionAt + outOfLineSize(description);
    const quint32 exifIfd = softwareAt + outOfLineSize(software);
    constexpr quint32 exifIfdSize = 2 + kEntrySize + 4;
    const quint32 dateTimeAt = exifIfd + exifIfdSize;

    TiffWriter out;
    out.u16(0x4949); // "II"
    out.u16(42);
    out.u32(ifd0);

    out.u16(ifd0Entries);
    if (m_imageDescription)
        out.asciiEntry(ImageDescription, description, descriptionAt);
    out.asciiEntry(Software, software, softwareAt);
    out.u16(ExifIfdPointer);
    out.u16(kTypeLong);
    out.u32(1);
    out.u32(exifIfd);
    out.u32(0); // no further IFD: no thumbnail
    out.data(description);
    out.data(software);

    out.u16(1);
    out.asciiEntry(DateTimeOriginal, dateTime, dateTimeAt);
    out.u32(0);
    out.data(dateTime);
    return out.result();
}

QByteArray ExifHeader::toJpegPayload() const
{
    const QByteArray payload = jpegPrefix() + toTiff();
    return payload.size() <= JpegStream::kMaxPayload ? payload : QByteArray();
}

bool ExifHeader::loadFromTiff(const QByteArray &tiff)
{
    m_software.clear();
    m_dateTimeOriginal.clear();
    m_imageDescription.reset();

    TiffReader reader(tiff);
    quint32 ifd0 = 0;
    if (!reader.readHeader(ifd0))
        return false;

    std::optional<quint32> exifIfd;
    const bool ifd0Read
        = reader.forEachEntry(ifd0, [&](quint16 tag, quint16 type, quint32 count, quint64 entry) {
              if (tag == Software) {
                  m_software = reader.ascii(type, count, entry);
              } else if (tag == ImageDescription) {
                  m_imageDescription = reader.ascii(type, count, entry);
              } else if (tag == ExifIfdPointer && (type == kTypeLong || type == kTypeIfd)
                         && count == 1) {
                  quint32 offset = 0;
                  if (reader.u32(entry + 8, offset))
                      exifIfd = offset;
              }
          });
    if (!ifd0Read)
        return false;

    if (exifIfd) {
        reader.forEachEntry(*exifIfd, [&](quint16 tag, quint16 type, quint32 count, quint64 entry) {
            if (tag == DateTimeOriginal)
                m_dateTimeOriginal = reader.ascii(type, count, entry);
        });
    }
    return true;
}

bool ExifHeader::loadFromJpeg(const QByteArray &jpeg)
{
    m_software.clear();
    m_dateTimeOriginal.clear();
    m_imageDescription.reset();

    const auto stream = JpegStream::parse(jpeg, JpegStream::Extent::Headers);
    if (!stream)
        return false;
    const QByteArray prefix = jpegPrefix();
    for (const JpegSegment &segment : stream->segments()) {
        if (segment.marker != JpegStream::APP1)
            continue;
        const QByteArray payload = stream->payload(segment);
        if (payload.startsWith(prefix))
            return loadFromTiff(payload.mid(prefix.size()));
    }
    return false;
}
