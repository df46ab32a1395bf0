// JPEG and EXIF bytes from outside: pictures read back from disk or
// downloaded (their EXIF record), and the rewriting that stamps the
// program's EXIF block into a saved picture. A rewritten stream must itself
// be a readable JPEG stream with the program's block in it.
//
// Input: the file's bytes (a JPEG stream, or a bare TIFF structure for the
// EXIF reader).

#include "fuzzapp.h"

#include "capture_frame/mediametadata.h"
#include "entities/imagedownloader.h"
#include "platform/exif/exifheader.h"
#include "platform/exif/jpegstream.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *why)
{
    fprintf(stderr, "jpegexif: %s\n", why);
    abort();
}

// Whether the writer puts its block where the reader looks: an APP0 or APP1
// segment among the headers (before the first scan or the end of image).
bool takesBlock(const QByteArray &bytes)
{
    const auto headers = JpegStream::parse(bytes, JpegStream::Extent::Headers);
    if (!headers)
        return false;
    for (const JpegSegment &segment : headers->segments()) {
        if (segment.marker == JpegStream::APP0 || segment.marker == JpegStream::APP1)
            return true;
    }
    return false;
}

void rewrite(const QByteArray &bytes)
{
    QByteArray file = bytes;
    QBuffer buffer(&file);
    if (!buffer.open(QIODevice::ReadWrite))
        fail("cannot open the buffer");
    if (!rewriteJpegExif(&buffer)) {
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
    if (takesBlock(bytes)
        && (!header.loadFromJpeg(file) || !header.software().startsWith(QLatin1String("Tavo "))))
        fail("the rewritten stream lacks the program's EXIF block");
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
    rewrite(bytes);
    return 0;
}
