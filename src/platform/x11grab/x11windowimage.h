#pragma once

#include <QImage>

#include <cstdint>

// Puts pictures into one X window of the application's own connection with
// plain PutImage requests: the requests are written and flushed, no reply is
// awaited and the server sends no event back, so a small picture reaches the
// screen without a round trip (Qt's MIT-SHM backing store waits for one
// before it paints over a region it put before).
//
// Only for windows of 24-bit depth on a server whose images are 32 bits per
// pixel, little-endian, red-green-blue in the usual masks; usable() says
// whether this server is one.
class X11WindowImage
{
public:
    X11WindowImage() = default;
    ~X11WindowImage();
    X11WindowImage(const X11WindowImage &) = delete;
    X11WindowImage &operator=(const X11WindowImage &) = delete;

    // The application runs on X11 and its server takes QImage::Format_RGB32
    // pixels as they are.
    static bool usable();

    // Puts image (Format_RGB32, in device pixels) at the window's origin.
    // False when this is not an X11 application or the image has another
    // format.
    bool put(quintptr window, const QImage &image);

private:
    void release();

    quintptr m_window = 0;
    std::uint32_t m_gc = 0;
};
