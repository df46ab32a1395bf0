#pragma once

#include "api/accesstokenwriter.h"
#include "api/serviceconstants.h"
#include "capture_frame/drawer/pixelatorregistry.h"
#include "comments/linkifier.h"
#include "comments/mediafetch.h"
#include "comments/scriptenginelibrary.h"
#include "core/globalhotkey.h"
#include "core/settingswriter.h"
#include "core/storedvariantreader.h"
#include "gallery/thumbnailrenderpool.h"
#include "gallery/thumbnailtables.h"
#include "gallery/tilebackgrounds.h"
#include "recording/clickripple.h"
#include "recording/mediawarmup.h"
#include "recording/packetbuffer.h"
#include "tracking/imagebufferpool.h"
#include "widgets/arrowkeytimer.h"
#include "widgets/pixmaptable.h"

#include <QByteArray>
#include <QCache>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTemporaryDir>
#include <QThreadStorage>

#include <atomic>
#include <memory>

class QNetworkAccessManager;

// What the lower layers keep for the whole process, owned by the hub
// (Globals::tables) so that each has an owner and a known end: the hub is
// destroyed after main() returns. Each layer reaches its own entry through
// its usual static functions.
struct ProcessTables
{
    // Writes the settings file off the GUI thread. Outlives the hub's
    // settings object, whose destruction saves through it.
    SettingsWriter settingsWriter;
    // The painters' and the image downloader's pixmaps.
    PixmapTable pixmaps;
    // Which hot key holds which key sequence.
    HotKeyRegistry hotKeys;
    // The value types the local stores may keep.
    StoredValueTypes storedValueTypes;
    // The service addresses of this run.
    Service::Addresses serviceAddresses;
    // Set once the program has said that no secret store keeps the token.
    std::atomic_bool tokenFallbackNoted {false};
    // Writes the stored access token off the GUI thread.
    AccessTokenWriter tokenWriter;
    // The arrow-key timer every stepping scroll bar shares.
    std::shared_ptr<ArrowKeyTimer> arrowKeyTimer = std::make_shared<ArrowKeyTimer>();
    // Half the task list's pager row height, fixed at its first use (0
    // until then).
    int pagerHalfHeight = 0;
    // The click ripple images of the recorders, built once.
    RippleFrames rippleFrames;
    // The packet rate that every buffer-mode encoder measures.
    PacketRateMeter packetRate;
    // Loads the sound and video library and starts GStreamer off the GUI
    // thread while a sign-in is out.
    MediaWarmUp mediaWarmUp;
    // The private folder of voice recordings, made on first use and removed
    // with the hub.
    std::unique_ptr<QTemporaryDir> voiceFolder;
    // The pixelated areas a new one takes its block size from.
    QVector<pixelatorRegistry::Entry> pixelatedAreas;
    // The microphone menu's entries (RecordsButtonMenu::Entry), as last built.
    QList<QPair<QString, QString>> microphoneEntries;
    // The comments' address finder, made on first use.
    std::unique_ptr<Linkifier> linkifier;
    // The comments' media fetcher, a child of the application object made
    // on first use (and again should the application object go).
    QPointer<MediaFetch> mediaFetch;
    // The bytes of the pictures the image viewers showed, by address; its
    // budget is set at first use (DisplayImage::ByteCacheBudgetKiB).
    QCache<QString, QByteArray> displayedImageBytes {0};
    // The network manager of each thread that sends requests (a manager
    // serves only the thread it lives in); a thread's goes when it ends.
    QThreadStorage<std::shared_ptr<QNetworkAccessManager>> networkManagers;
    // The script engine's library, loaded for the comments' address finder.
    ScriptEngineLibrary scriptEngine;
    // The pixel buffers of the timer screenshots. A picture may outlive the
    // pool: its buffer is then freed instead of kept.
    ImageBufferPool shotBuffers;
    // The gallery's thumbnail tables and busy flag, which every thumbnail
    // cache of the process shares.
    ThumbnailTables thumbnails;
    // Renders the gallery's thumbnails. Declared after the tables that its
    // jobs read, so it waits for its jobs and goes first.
    ThumbnailRenderPool thumbnailRenderer;
    // The gallery tiles' painted backgrounds: a child of the application
    // object, made on first use (and again should the application go).
    QPointer<TileBackgrounds> tileBackgrounds;
};
