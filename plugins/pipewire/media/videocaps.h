#pragma once

#include "media/caps.h"
#include "media/fracfps.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QVariantMap>

class QDataStream;
class QDebug;
class VideoCapsPrivate;

// One raw video format (pixel format, size, frame rate, line alignment) and
// the memory layout of a picture in it: planes, bytes per line and offsets.
class VideoCaps : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        PixelFormat format READ format WRITE setFormat RESET resetFormat NOTIFY formatChanged)
    Q_PROPERTY(int bpp READ bpp)
    Q_PROPERTY(QSize size READ size WRITE setSize RESET resetSize NOTIFY sizeChanged)
    Q_PROPERTY(int width READ width WRITE setWidth RESET resetWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ height WRITE setHeight RESET resetHeight NOTIFY heightChanged)
    Q_PROPERTY(FracFps fps READ fps WRITE setFps RESET resetFps NOTIFY fpsChanged)
    Q_PROPERTY(int align READ align WRITE setAlign RESET resetAlign NOTIFY alignChanged)
    Q_PROPERTY(size_t pictureSize READ pictureSize)
    Q_PROPERTY(int planes READ planes)

public:
    enum PixelFormat : qint32 {
        Format_none = -1,
        Format_yuv420p = 0,
        Format_yvu420p = 1,
        Format_yuyv422 = 2,
        Format_rgb24 = 3,
        Format_bgr24 = 4,
        Format_yuv422p = 5,
        Format_yuv444p = 6,
        Format_yuv410p = 7,
        Format_yuv411p = 8,
        Format_gray = 9,
        Format_monow = 10,
        Format_monob = 11,
        Format_pal8 = 12,
        Format_yuvj420p = 13,
        Format_yuvj422p = 14,
        Format_yuvj444p = 15,
        Format_uyvy422 = 16,
        Format_vyuy422 = 17,
        Format_uyyvyy411 = 18,
        Format_bgr8 = 19,
        Format_bgr4 = 20,
        Format_bgr4_byte = 21,
        Format_rgb8 = 22,
        Format_rgb4 = 23,
        Format_rgb4_byte = 24,
        Format_nv12 = 25,
        Format_nv21 = 26,
        Format_argb = 27,
        Format_rgba = 28,
        Format_abgr = 29,
        Format_bgra = 30,
        Format_gray16be = 31,
        Format_gray16le = 32,
        Format_yuv440p = 33,
        Format_yuvj440p = 34,
        Format_yuva420p = 35,
        Format_rgb48be = 36,
        Format_rgb48le = 37,
        Format_rgb565be = 38,
        Format_rgb565le = 39,
        Format_rgb555be = 40,
        Format_rgb555le = 41,
        Format_argb555be = 42,
        Format_argb555le = 43,
        Format_bgr565be = 44,
        Format_bgr565le = 45,
        Format_bgr555be = 46,
        Format_bgr555le = 47,
        Format_rgb666 = 48,
        Format_argb1665 = 49,
        Format_argb1666 = 50,
        Format_bgr666 = 51,
        Format_argb6666 = 52,
        Format_abgr6666 = 53,
        Format_yuv420p16le = 54,
        Format_yuv420p16be = 55,
        Format_yuv422p16le = 56,
        Format_yuv422p16be = 57,
        Format_yuv444p16le = 58,
        Format_yuv444p16be = 59,
        Format_rgb444le = 60,
        Format_rgb444be = 61,
        Format_argb444be = 62,
        Format_argb444le = 63,
        Format_bgr444le = 64,
        Format_bgr444be = 65,
        Format_ya8 = 66,
        Format_bgr48be = 67,
        Format_bgr48le = 68,
        Format_yuv420p9be = 69,
        Format_yuv420p9le = 70,
        Format_yuv420p10be = 71,
        Format_yuv420p10le = 72,
        Format_yuv422p10be = 73,
        Format_yuv422p10le = 74,
        Format_yuv444p9be = 75,
        Format_yuv444p9le = 76,
        Format_yuv444p10be = 77,
        Format_yuv444p10le = 78,
        Format_yuv422p9be = 79,
        Format_yuv422p9le = 80,
        Format_gbrp = 81,
        Format_gbrp9be = 82,
        Format_gbrp9le = 83,
        Format_gbrp10be = 84,
        Format_gbrp10le = 85,
        Format_gbrp16be = 86,
        Format_gbrp16le = 87,
        Format_yuva422p = 88,
        Format_yuva444p = 89,
        Format_yuva420p9be = 90,
        Format_yuva420p9le = 91,
        Format_yuva422p9be = 92,
        Format_yuva422p9le = 93,
        Format_yuva444p9be = 94,
        Format_yuva444p9le = 95,
        Format_yuva420p10be = 96,
        Format_yuva420p10le = 97,
        Format_yuva422p10be = 98,
        Format_yuva422p10le = 99,
        Format_yuva444p10be = 100,
        Format_yuva444p10le = 101,
        Format_yuva420p16be = 102,
        Format_yuva420p16le = 103,
        Format_yuva422p16be = 104,
        Format_yuva422p16le = 105,
        Format_yuva444p16be = 106,
        Format_yuva444p16le = 107,
        Format_xyz12le = 108,
        Format_xyz12be = 109,
        Format_nv16 = 110,
        Format_nv20le = 111,
        Format_nv20be = 112,
        Format_rgba64be = 113,
        Format_rgba64le = 114,
        Format_bgra64be = 115,
        Format_bgra64le = 116,
        Format_yvyu422 = 117,
        Format_ya16be = 118,
        Format_ya16le = 119,
        Format_gbrap = 120,
        Format_gbrap16be = 121,
        Format_gbrap16le = 122,
        Format_0rgb = 123,
        Format_rgb0 = 124,
        Format_0bgr = 125,
        Format_bgr0 = 126,
        Format_yuv420p12be = 127,
        Format_yuv420p12le = 128,
        Format_yuv420p14be = 129,
        Format_yuv420p14le = 130,
        Format_yuv422p12be = 131,
        Format_yuv422p12le = 132,
        Format_yuv422p14be = 133,
        Format_yuv422p14le = 134,
        Format_yuv444p12be = 135,
        Format_yuv444p12le = 136,
        Format_yuv444p14be = 137,
        Format_yuv444p14le = 138,
        Format_gbrp12be = 139,
        Format_gbrp12le = 140,
        Format_gbrp14be = 141,
        Format_gbrp14le = 142,
        Format_yuvj411p = 143,
        Format_bayer_bggr8 = 144,
        Format_bayer_rggb8 = 145,
        Format_bayer_gbrg8 = 146,
        Format_bayer_grbg8 = 147,
        Format_bayer_bggr16le = 148,
        Format_bayer_bggr16be = 149,
        Format_bayer_rggb16le = 150,
        Format_bayer_rggb16be = 151,
        Format_bayer_gbrg16le = 152,
        Format_bayer_gbrg16be = 153,
        Format_bayer_grbg16le = 154,
        Format_bayer_grbg16be = 155,
        Format_yuv440p10le = 156,
        Format_yuv440p10be = 157,
        Format_yuv440p12le = 158,
        Format_yuv440p12be = 159,
        Format_ayuv64le = 160,
        Format_ayuv64be = 161,
        Format_p010le = 162,
        Format_p010be = 163,
        Format_gbrap12be = 164,
        Format_gbrap12le = 165,
        Format_gbrap10be = 166,
        Format_gbrap10le = 167,
        Format_gray12be = 168,
        Format_gray12le = 169,
        Format_gray10be = 170,
        Format_gray10le = 171,
        Format_p016le = 172,
        Format_p016be = 173,
        Format_gray9be = 174,
        Format_gray9le = 175,
        Format_gbrpf32be = 176,
        Format_gbrpf32le = 177,
        Format_gbrapf32be = 178,
        Format_gbrapf32le = 179,
        Format_gray14be = 180,
        Format_gray14le = 181,
        Format_grayf32be = 182,
        Format_grayf32le = 183,
        Format_rgbp = 184,
        Format_rgbap = 185,
        Format_argb1887 = 186,
        Format_bgra1888 = 187,
        Format_yuv444 = 188,
        Format_gray2 = 189,
        Format_gray4 = 190,
        Format_gray24 = 191,
        Format_gray32 = 192,
    };
    Q_ENUM(PixelFormat)

    explicit VideoCaps(QObject *parent = nullptr);
    VideoCaps(PixelFormat format, int width, int height, const FracFps &fps, int align = 1);
    VideoCaps(PixelFormat format, const QSize &size, const FracFps &fps, int align = 1);
    explicit VideoCaps(const Caps &caps);
    VideoCaps(const VideoCaps &other);
    ~VideoCaps() override;

    static VideoCaps *create();
    static VideoCaps *create(PixelFormat format, int width, int height, const FracFps &fps,
                             int align = 1);
    static VideoCaps *create(PixelFormat format, const QSize &size, const FracFps &fps,
                             int align = 1);
    static VideoCaps *create(const QString &format, int width, int height, const FracFps &fps,
                             int align = 1);
    static VideoCaps *create(const QString &format, const QSize &size, const FracFps &fps,
                             int align = 1);
    static VideoCaps *create(const Caps &caps);
    static VideoCaps *create(const VideoCaps &caps);
    static VideoCaps fromMap(const QVariantMap &map);

    VideoCaps &operator=(const VideoCaps &other);
    VideoCaps &operator=(const Caps &caps);
    bool operator==(const VideoCaps &other) const;
    bool operator!=(const VideoCaps &other) const;
    explicit operator bool() const;
    operator Caps() const;

    PixelFormat format() const;
    int bpp() const;
    QSize size() const;
    int width() const;
    int height() const;
    FracFps fps() const;
    FracFps &fps();
    int align() const;
    size_t pictureSize() const;
    int planes() const;

    quint32 fourCC() const;
    size_t bytesPerLine(int plane) const;
    size_t planeOffset(int plane) const;
    size_t lineOffset(int plane, int y) const;
    size_t planeSize(int plane) const;

    QVariant toVariant() const;
    QVariantMap toMap() const;
    VideoCaps &update(const Caps &caps);
    VideoCaps nearest(const QList<VideoCaps> &caps) const;

    static quint32 fourCC(PixelFormat format);
    static quint32 fourCC(const QString &format);
    static int bitsPerPixel(PixelFormat format);
    static int bitsPerPixel(const QString &format);
    static QString pixelFormatToString(PixelFormat format);
    static PixelFormat pixelFormatFromString(const QString &format);

signals:
    void formatChanged(VideoCaps::PixelFormat format);
    void sizeChanged(const QSize &size);
    void widthChanged(int width);
    void heightChanged(int height);
    void fpsChanged(const FracFps &fps);
    void alignChanged(int align);

public slots:
    void setFormat(VideoCaps::PixelFormat format);
    void setSize(const QSize &size);
    void setWidth(int width);
    void setHeight(int height);
    void setFps(const FracFps &fps);
    void setAlign(int align);
    void resetFormat();
    void resetSize();
    void resetWidth();
    void resetHeight();
    void resetFps();
    void resetAlign();
    void clear();

private:
    VideoCapsPrivate *d;

    bool setWritable(const char *name, const QVariant &value);
};

// Packs a four-character code, first character in the most significant byte;
// 0 for a text that is not exactly four characters long.
quint32 FourCCS(const QString &fourcc);

QDataStream &operator<<(QDataStream &ostream, const VideoCaps &caps);
QDataStream &operator>>(QDataStream &istream, VideoCaps &caps);
QDebug operator<<(QDebug debug, const VideoCaps &caps);
QDebug operator<<(QDebug debug, VideoCaps::PixelFormat format);

Q_DECLARE_METATYPE(VideoCaps)
