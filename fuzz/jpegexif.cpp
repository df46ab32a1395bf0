// JPEG and EXIF bytes from outside: pictures read back from disk or
// downloaded (their EXIF record), and the rewritings that stamp the
// program's EXIF block, or the tags given, into a picture. A rewritten stream must itself
// be a readable JPEG stream with the program's block in it.
//
// Input: the file's bytes (a JPEG stream, or a bare TIFF structure for the
// EXIF reader).

#include "fuzzapp.h"
#include "fuzzlog.h"

#include "entities/imagedownloader.h"
#include "platform/exif/exifheader.h"
#include "platform/exif/jpegexifwriter.h"
#include "platform/exif/jpegstream.h"

#include <QBuffer>
#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

const QString kSoftware = QStringLiteral("Tavo fuzz");

using FuzzLog::fail;

bool hasMarker(const std::optional<JpegStream> &stream, quint16 marker)
{
    if (!stream)
        return false;
    for (const JpegSegment &segment : stream->segments()) {
        if (segment.marker == marker)
            return true;
    }
    return false;
}

// Whether the writer puts its block where the reader looks (the headers
// before the first scan or end of image): in place of an APP1 segment there,
// or after an APP0 segment there when the stream has no APP1 anywhere (an
// APP1 behind an early end of image is replaced where it is).
bool takesBlock(const QByteArray &bytes)
{
    const auto headers = JpegStream::parse(bytes, JpegStream::Extent::Headers);
    if (hasMarker(headers, JpegStream::APP1))
        return true;
    return hasMarker(headers, JpegStream::APP0)
        && !hasMarker(JpegStream::parse(bytes), JpegStream::APP1);
}

// The stamp writer, or the tag writer with a description when tags is set.
void rewrite(const QByteArray &bytes, bool tags)
{
    QByteArray file = bytes;
    QBuffer buffer(&file);
    if (!buffer.open(QIODevice::ReadWrite))
        fail("cannot open the buffer");
    const QString description = QStringLiteral("fuzz description");
    const bool rewritten = tags
        ? rewriteJpegExifTags(&buffer, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), kSoftware,
                              description)
        : rewriteJpegExif(&buffer, kSoftware);
    if (!rewritten) {
        if (file != bytes)
            fail("a refused rewrite changed the stream");
        return;
    }
    const auto stream = JpegStream::parse(file);
    if (!stream)
        fail("the rewritten stream cannot be read back");
    if (stream->serialize() != file)
        fail("the rewritten stream does not serialise to itself");
    ExifHeader header;
    if (takesBlock(bytes) && (!header.loadFromJpeg(file) || header.software() != kSoftware))
        fail("the rewritten stream lacks the program's EXIF block");
    if (tags && takesBlock(bytes)
        && (header.imageDescription() != description
            || header.dateTimeOriginal() != QLatin1String("2024:03:05 14:07:09")))
        fail("the rewritten stream lacks the tags given");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    ExifHeader header;
    header.loadFromJpeg(bytes);
    header.loadFromTiff(bytes);
    ImageDownloader::readRecord(bytes);
    if (const auto stream = JpegStream::parse(bytes, JpegStream::Extent::Headers))
        stream->serialize();
    rewrite(bytes, false);
    rewrite(bytes, true);
    return 0;
}
