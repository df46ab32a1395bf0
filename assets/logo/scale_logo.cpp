// Build step: the sign-in logo scaled to the heights the interface scales
// give, each written as a raw picture (widgets/rawimage.h), so that the
// program shows it without decoding and scaling the large original.
//
//   tavo_scale_logo ORIGINAL.png OUTPUT_DIR HEIGHT...
//
// Writes OUTPUT_DIR/logo-HEIGHT.raw for each height: the original scaled to
// that height with smooth transformation, as the program would scale it.
#include "widgets/rawimage.h"

#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ORIGINAL.png OUTPUT_DIR HEIGHT...\n", argv[0]);
        return 2;
    }
    const QImage original(QString::fromLocal8Bit(argv[1]));
    if (original.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int height = QByteArray(argv[i]).toInt(&ok);
        if (!ok || height <= 0) {
            std::fprintf(stderr, "%s: not a height: %s\n", argv[0], argv[i]);
            return 2;
        }
        const QString path
            = QStringLiteral("%1/logo-%2.raw").arg(QString::fromLocal8Bit(argv[2])).arg(height);
        const QByteArray bytes
            = encodeRawImage(original.scaledToHeight(height, Qt::SmoothTransformation));
        QFile out(path);
        const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && out.write(bytes) == bytes.size() && out.flush();
        out.close();
        if (!written || out.error() != QFileDevice::NoError) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    return 0;
}
