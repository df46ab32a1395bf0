#include "jpegstream.h"

namespace {

quint16 readBigEndian16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes[at]) << 8 | quint8(bytes[at + 1]));
}

void appendBigEndian16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

JpegStream::JpegStream(const QByteArray &bytes)
    : m_bytes(bytes)
{ }

std::optional<JpegStream> JpegStream::parse(const QByteArray &bytes, Extent extent, QString *error)
{
    JpegStream stream(bytes);
    if (!stream.split(extent, error))
        return std::nullopt;
    return stream;
}

bool JpegStream::hasLengthField(quint16 marker)
{
    // Every frame header (SOF0 to SOF15), the Huffman and arithmetic-coding
    // tables and the reserved JPG marker carry a length, so their payload is
    // skipped rather than read as further markers.
    if (marker >= 0xFFC0 && marker <= 0xFFCF)
        return true;
    switch (marker) {
    case 0xFFDA: // SOS
    case 0xFFDB: // DQT
    case 0xFFDC:
    case 0xFFDD: // DRI
    case 0xFFDE:
    case 0xFFDF:
    case 0xFFFE: // COM
        return true;
    default:
        return marker >= 0xFFE0 && marker <= 0xFFEF; // APPn
    }
}

bool JpegStream::isMarker(quint16 word)
{
    // 0xFF00 is a stuffed data byte, not a marker.
    return (word & 0xFF00) == 0xFF00 && word != 0xFF00;
}

bool JpegStream::split(Extent extent, QString *error)
{
    const int size = m_bytes.size();
    if (size < 2 || readBigEndian16(m_bytes, 0) != SOI)
        return fail(error, QStringLiteral("no start-of-image marker"));

    int pos = 0;
    while (pos < size) {
        if (size - pos < 2)
            return fail(error, QStringLiteral("stream ends inside a marker at %1").arg(pos));
        JpegSegment segment;
        segment.marker = readBigEndian16(m_bytes, pos);
        if (!isMarker(segment.marker))
            return fail(error,
                        QStringLiteral("word 0x%1 at %2 is no marker")
                            .arg(segment.marker, 4, 16, QLatin1Char('0'))
                            .arg(pos));
        pos += 2;
        if (hasLengthField(segment.marker)) {
            if (size - pos < 2)
                return fail(error, QStringLiteral("stream ends inside a length at %1").arg(pos));
            const int length = readBigEndian16(m_bytes, pos);
            if (length < 2)
                return fail(error, QStringLiteral("length %1 below 2 at %2").arg(length).arg(pos));
            if (length > size - pos)
                return fail(error,
                            QStringLiteral("segment of %1 bytes at %2 runs past the end")
                                .arg(length)
                                .arg(pos));
            segment.hasLength = true;
            segment.payloadOffset = pos + 2;
            segment.payloadSize = length - 2;
            pos += length;
        }
        m_segments.append(segment);

        if (segment.marker == SOS && extent == Extent::Headers)
            return true;
        if (segment.marker == EOI && extent == Extent::Headers)
            return true;
        if (segment.marker == SOS) {
            // Only the last two bytes follow the entropy block, so this is
            // the one scan segment of the walk.
            const int left = size - pos;
            if (left < 2)
                return fail(error, QStringLiteral("no end of stream after the scan header"));
            m_entropyOffset = pos;
            m_entropySize = left - 2;
            pos += m_entropySize;
        }
    }
    return true;
}

QByteArray JpegStream::payload(const JpegSegment &segment) const
{
    return m_bytes.mid(segment.payloadOffset, segment.payloadSize);
}

void JpegStream::appendSegment(QByteArray &out, quint16 marker, bool hasLength,
                               const QByteArray &payload)
{
    Q_ASSERT(payload.size() <= kMaxPayload);
    appendBigEndian16(out, marker);
    if (!hasLength)
        return;
    appendBigEndian16(out, quint16(payload.size() + 2));
    out.append(payload);
}

void JpegStream::appendOriginal(QByteArray &out, const JpegSegment &segment) const
{
    appendBigEndian16(out, segment.marker);
    if (!segment.hasLength)
        return;
    appendBigEndian16(out, quint16(segment.payloadSize + 2));
    out.append(m_bytes.constData() + segment.payloadOffset, segment.payloadSize);
}

void JpegStream::appendEntropy(QByteArray &out) const
{
    out.append(m_bytes.constData() + m_entropyOffset, m_entropySize);
}

QByteArray JpegStream::serialize() const
{
    QByteArray out;
    out.reserve(m_bytes.size());
    for (const JpegSegment &segment : m_segments) {
        appendOriginal(out, segment);
        if (segment.marker == SOS)
            appendEntropy(out);
    }
    return out;
}
