#include "platform/x11grab/x11windowimage.h"

#include <QCoreApplication>
#include <QX11Info>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint8_t kDepth = 24;

bool rgb32Visual(const xcb_screen_t *screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != kDepth)
            continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            const xcb_visualtype_t *v = visuals.data;
            if (v->visual_id == screen->root_visual)
                return v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xff0000
                    && v->green_mask == 0xff00 && v->blue_mask == 0xff;
        }
    }
    return false;
}

bool serverTakesRgb32(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    if (!setup || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool format = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == kDepth)
            format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    return format && screen && rgb32Visual(screen);
}

xcb_connection_t *connection()
{
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

} // namespace

X11WindowImage::~X11WindowImage()
{
    release();
}

bool X11WindowImage::usable()
{
    xcb_connection_t *c = connection();
    return c && serverTakesRgb32(c);
}

void X11WindowImage::release()
{
    xcb_connection_t *c = QCoreApplication::instance() ? connection() : nullptr;
    if (m_gc && c)
        xcb_free_gc(c, m_gc);
    m_gc = 0;
    m_window = 0;
}

bool X11WindowImage::put(quintptr window, const QImage &image)
{
    xcb_connection_t *c = connection();
    if (!c || !window || image.format() != QImage::Format_RGB32 || image.isNull())
        return false;
    if (window != m_window) {
        release();
        m_gc = xcb_generate_id(c);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(c, m_gc, xcb_window_t(window), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        m_window = window;
    }
    // A request holds at most the server's maximum length (in 4-byte units,
    // less the request's own header): a big picture goes in bands of rows.
    const std::size_t maxBytes
        = std::size_t(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t);
    const int stride = int(image.bytesPerLine());
    const int rowsPerPut = std::max(1, int(maxBytes / std::size_t(stride)));
    for (int y = 0; y < image.height(); y += rowsPerPut) {
        const int rows = std::min(rowsPerPut, image.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), m_gc,
                      std::uint16_t(image.width()), std::uint16_t(rows), 0, std::int16_t(y), 0,
                      kDepth, std::uint32_t(rows * stride), image.constScanLine(y));
    }
    xcb_flush(c);
    return true;
}
