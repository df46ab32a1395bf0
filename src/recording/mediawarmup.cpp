#include "mediawarmup.h"

#include "core/globals.h"
#include "core/globals_tables.h"
#include "platform/media/medialibrary.h"
#include "platform/sharedlibrary/sharedlibrary.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

// gboolean gst_init_check(int *argc, char ***argv, GError **error)
using GstInitCheck = int (*)(int *, char ***, void **);

// Starts GStreamer as Qt's back end does at its first use: no arguments.
// The library is the one Qt Multimedia's plugins link.
void startGStreamer()
{
    void *library = SharedLibrary::open("MediaWarmUp", "libgstreamer-1.0.so.0");
    GstInitCheck initCheck = nullptr;
    if (!SharedLibrary::resolve(library, "MediaWarmUp", "gst_init_check", initCheck))
        return;
    if (!initCheck(nullptr, nullptr, nullptr))
        qWarning() << "MediaWarmUp: GStreamer could not start";
}

} // namespace

MediaWarmUp::MediaWarmUp(QObject *parent)
    : QObject(parent)
{ }

MediaWarmUp::~MediaWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

MediaWarmUp &MediaWarmUp::shared()
{
    return Globals::instance().tables().mediaWarmUp;
}

void MediaWarmUp::start()
{
    if (m_state != State::Idle)
        return;
    m_state = State::Running;
    m_thread = std::thread([this] { work(); });
}

void MediaWarmUp::work()
{
    if (m_beforeWork)
        m_beforeWork();
    QElapsedTimer clock;
    clock.start();
    if (MediaLibrary::module())
        startGStreamer();
    qInfo() << "MediaWarmUp: sound and video ready in" << clock.elapsed() << "ms";
    QMetaObject::invokeMethod(
        this, [this] { onWorkDone(); }, Qt::QueuedConnection);
}

void MediaWarmUp::onWorkDone()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_state != State::Running)
        return;
    m_state = State::Finished;
    emit finished();
}

void MediaWarmUp::finish()
{
    onWorkDone();
}
