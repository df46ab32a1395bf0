#include "x11shmgrab.h"

#include <QDebug>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kBandRows = 64; // rows per request of a grab

// The visual of the root window stores a pixel as 0x00RRGGBB in 32 bits,
// least significant byte first: QImage::Format_RGB32 as it is.
bool rootIsRgb32(const xcb_setup_t *setup, const xcb_screen_t *screen)
{
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    if (screen->root_depth != 24 && screen->root_depth != 32)
        return false;
    bool thirtyTwoBits = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth)
            thirtyTwoBits = f.data->bits_per_pixel == 32;
    }
    if (!thirtyTwoBits)
        return false;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != screen->root_depth)
            continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual)
                return v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00
                    && v.data->blue_mask == 0xff;
        }
    }
    return false;
}

} // namespace

X11ShmGrab::X11ShmGrab(QByteArray displayName)
    : m_displayName(std::move(displayName))
{ }

X11ShmGrab::~X11ShmGrab()
{
    // An image handed out must be gone by now; waiting keeps its pixels
    // valid if it is not.
    if (!m_free.tryAcquire(1, 2000))
        qWarning() << "X11ShmGrab: a grabbed image outlives its grabber";
    detachSegment();
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11ShmGrab::isAvailable()
{
    if (!m_tried) {
        m_tried = true;
        if (!connect()) {
            if (m_connection)
                xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
    }
    return m_connection != nullptr;
}

std::optional<QPoint> X11ShmGrab::pointer()
{
    if (!m_connection)
        return std::nullopt;
    xcb_generic_error_t *error = nullptr;
    xcb_query_pointer_reply_t *reply
        = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), &error);
    std::optional<QPoint> at;
    if (reply && !error)
        at = QPoint(reply->root_x, reply->root_y);
    else
        qWarning() << "X11ShmGrab: the pointer could not be asked for";
    free(reply);
    free(error);
    return at;
}

bool X11ShmGrab::connect()
{
    int screenNumber = 0;
    m_connection
        = xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        qInfo() << "X11ShmGrab: no connection to the X server";
        return false;
    }
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(m_connection, &xcb_shm_id);
    if (!shm || !shm->present) {
        qInfo() << "X11ShmGrab: the X server has no MIT-SHM";
        return false;
    }
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem || !rootIsRgb32(setup, screens.data)) {
        qInfo() << "X11ShmGrab: the root window's pixels are not 32-bit RGB";
        return false;
    }
    m_root = screens.data->root;
    // A small segment proves that the server can attach our memory.
    return attachSegment(4096);
}

bool X11ShmGrab::attachSegment(qsizetype bytes)
{
    detachSegment();
    m_shmId = shmget(IPC_PRIVATE, size_t(bytes), IPC_CREAT | 0600);
    if (m_shmId < 0) {
        qWarning() << "X11ShmGrab: no shared memory of" << bytes << "bytes";
        return false;
    }
    void *memory = shmat(m_shmId, nullptr, 0);
    if (memory == reinterpret_cast<void *>(-1)) {
        shmctl(m_shmId, IPC_RMID, nullptr);
        m_shmId = -1;
        qWarning() << "X11ShmGrab: shared memory not mapped";
        return false;
    }
    m_memory = static_cast<uchar *>(memory);
    m_segment = xcb_generate_id(m_connection);
    xcb_generic_error_t *error = xcb_request_check(
        m_connection, xcb_shm_attach_checked(m_connection, m_segment, quint32(m_shmId), 0));
    // Once both sides have it mapped, the segment goes when both let go.
    shmctl(m_shmId, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        m_segment = 0;
        detachSegment();
        qInfo() << "X11ShmGrab: the X server cannot attach shared memory";
        return false;
    }
    m_bytes = bytes;
    return true;
}

void X11ShmGrab::detachSegment()
{
    if (m_segment && m_connection)
        xcb_shm_detach(m_connection, m_segment);
    m_segment = 0;
    if (m_memory)
        shmdt(m_memory);
    m_memory = nullptr;
    m_shmId = -1;
    m_bytes = 0;
}

void X11ShmGrab::release(void *grab)
{
    static_cast<X11ShmGrab *>(grab)->m_free.release();
}

QImage X11ShmGrab::grab(const QRect &rect, int waitMs)
{
    if (rect.isEmpty() || !isAvailable())
        return QImage();
    if (!m_free.tryAcquire(1, waitMs)) {
        qWarning() << "X11ShmGrab: the previous grab is still in use";
        return QImage();
    }
    const qsizetype bytes = qsizetype(rect.width()) * rect.height() * 4;
    if (bytes != m_bytes && !attachSegment(bytes)) {
        m_free.release();
        return QImage();
    }
    // Asked for in bands of rows, all requests sent before the first reply
    // is read: a server that puts the root window together from several
    // screens answers the bands in less time than one request of the whole
    // (3840x1080 over two screens: about 5 against 7 ms).
    std::vector<xcb_shm_get_image_cookie_t> bands;
    for (int top = 0; top < rect.height(); top += kBandRows) {
        const int rows = qMin(kBandRows, rect.height() - top);
        bands.push_back(xcb_shm_get_image(m_connection, m_root, qint16(rect.x()),
                                          qint16(rect.y() + top), quint16(rect.width()),
                                          quint16(rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment,
                                          quint32(top) * quint32(rect.width()) * 4));
    }
    int failure = 0; // the first band's X error, -1 without a reply
    for (const xcb_shm_get_image_cookie_t &band : bands) {
        if (failure) {
            xcb_discard_reply(m_connection, band.sequence);
            continue;
        }
        xcb_generic_error_t *error = nullptr;
        xcb_shm_get_image_reply_t *reply = xcb_shm_get_image_reply(m_connection, band, &error);
        if (error || !reply)
            failure = error ? int(error->error_code) : -1;
        std::free(reply);
        std::free(error);
    }
    if (failure) {
        qWarning() << "X11ShmGrab: the grab of" << rect << "failed, X error" << failure;
        m_free.release();
        return QImage();
    }
    return QImage(m_memory, rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32,
                  &X11ShmGrab::release, this);
}
