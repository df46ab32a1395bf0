#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// One marker of a JPEG stream and where its payload lies in the parsed bytes.
struct JpegSegment
{
    quint16 marker = 0;
    // A 16-bit length field follows the marker (it counts itself and the
    // payload); markers without one carry no payload.
    bool hasLength = false;
    int payloadOffset = 0;
    int payloadSize = 0;
};

// A JPEG stream split into its segments, bounded by the bytes it was parsed
// from: a length field that points past the end, a word that is no marker
// where a segment begins, or a stream that stops in the middle of a marker,
// is rejected rather than read.
//
// The model is the one the metadata writer rewrites: every 16-bit word read
// at the top level is a segment in file order; everything after the first
// start-of-scan header except the stream's last two bytes is one block of
// entropy-coded data (so restart markers and further scans of progressive
// pictures are copied unread), and those last two bytes are read as the
// final marker. Writing every segment back in order, with the entropy block
// after the start-of-scan segment, reproduces the stream byte for byte.
class JpegStream
{
public:
    static constexpr quint16 SOI = 0xFFD8;
    static constexpr quint16 EOI = 0xFFD9;
    static constexpr quint16 SOS = 0xFFDA;
    static constexpr quint16 APP0 = 0xFFE0;
    static constexpr quint16 APP1 = 0xFFE1;
    // The largest payload a length field can describe.
    static constexpr int kMaxPayload = 0xFFFF - 2;

    enum class Extent {
        Headers, // stop after the first start-of-scan header or the end of image
        Whole, // the entire stream, entropy-coded data and final marker included
    };

    // Splits bytes, which must begin with the start-of-image marker. On failure
    // returns nothing and, when error is given, says why.
    static std::optional<JpegStream> parse(const QByteArray &bytes, Extent extent = Extent::Whole,
                                           QString *error = nullptr);

    // Whether a 16-bit length field follows the marker in this stream model.
    static bool hasLengthField(quint16 marker);
    // Whether the word read where a segment begins is a marker (0xFF and a
    // code byte other than 0); a walk stops at one that is not.
    static bool isMarker(quint16 word);

    // Appends one segment: the marker and, when hasLength is set, the length
    // field and the payload (at most kMaxPayload bytes).
    static void appendSegment(QByteArray &out, quint16 marker, bool hasLength,
                              const QByteArray &payload);

    const QByteArray &bytes() const { return m_bytes; }
    const QVector<JpegSegment> &segments() const { return m_segments; }
    QByteArray payload(const JpegSegment &segment) const;
    // The segment written back exactly as it was read.
    void appendOriginal(QByteArray &out, const JpegSegment &segment) const;

    // The entropy-coded block that follows the first start-of-scan segment
    // (empty when there is no scan or only the headers were parsed).
    int entropyOffset() const { return m_entropyOffset; }
    int entropySize() const { return m_entropySize; }
    void appendEntropy(QByteArray &out) const;

    // The stream rebuilt from its segments; equal to bytes().
    QByteArray serialize() const;

private:
    explicit JpegStream(const QByteArray &bytes);
    bool split(Extent extent, QString *error);

    QByteArray m_bytes;
    QVector<JpegSegment> m_segments;
    int m_entropyOffset = 0;
    int m_entropySize = 0;
};
