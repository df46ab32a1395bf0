#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSemaphore>

#include <memory>
#include <optional>

struct xcb_connection_t;

// Grabs a rectangle of the X server's root window through the MIT-SHM
// extension, over a connection of its own, so that a grab can run on any
// thread and never waits on the GUI thread's connection. The pixels land in
// one shared-memory segment that is kept and reused while the size stays
// the same: no copy from the socket and no fresh pages per grab.
class X11ShmGrab
{
public:
    // displayName: the X display to connect to; empty takes $DISPLAY.
    explicit X11ShmGrab(QByteArray displayName = QByteArray());
    ~X11ShmGrab();
    X11ShmGrab(const X11ShmGrab &) = delete;
    X11ShmGrab &operator=(const X11ShmGrab &) = delete;

    // Connects on first use. False when this path cannot be used: no
    // server, no MIT-SHM, a root window whose pixels are not 32-bit
    // 0xRRGGBB, or a server that cannot attach our memory (a remote one).
    bool isAvailable();

    // The rectangle of the root window (root coordinates) as a
    // Format_RGB32 image over the segment; a null image on failure. The
    // segment stays reserved for the returned image and its copies: the
    // next grab waits up to waitMs for the last of them to go, and fails
    // if it does not. Callers keep the image only as long as they read it.
    QImage grab(const QRect &rect, int waitMs = 2000);
    // Where the pointer is on the root window; nothing when the server does
    // not answer. One round trip on this object's connection, so it may be
    // asked on the thread that grabs. Needs isAvailable() first.
    std::optional<QPoint> pointer();

private:
    bool connect();
    bool attachSegment(qsizetype bytes);
    void detachSegment();
    static void release(void *grab);

    QByteArray m_displayName;
    bool m_tried = false;
    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_segment = 0; // the server's id of the attached segment
    int m_shmId = -1;
    uchar *m_memory = nullptr;
    qsizetype m_bytes = 0;
    // One grab's image at a time reads the segment.
    QSemaphore m_free {1};
};
