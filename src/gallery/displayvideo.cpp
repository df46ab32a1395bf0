#include "displayvideo.h"

#include "api/downloader.h"
#include "api/enqueueapirequest.h"
#include "api/sharevideoapi.h"
#include "core/globals.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/mediarenderer.h"
#include "platform/widgets/busyspinner.h"
#include "recording/transcoder.h"
#include "videoplayercontrols.h"
#include "viewerfiles.h"
#include "waitsaved.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// The trim job asks and reports through these message boxes over the main
// window (the viewer that started it has closed).
Transcoder::Dialogs trimDialogs()
{
    Transcoder::Dialogs dialogs;
    dialogs.overwrite = [](const QString &path) {
        return QMessageBox::question(Globals::instance().mainWindow(),
                                     QObject::tr("Save trimmed video"),
                                     QObject::tr("%1 already exists.\nDo you want to replace it?")
                                         .arg(QDir::toNativeSeparators(path)))
            == QMessageBox::Yes;
    };
    dialogs.failure = [](const QString &title, const QString &text) {
        QMessageBox::warning(Globals::instance().mainWindow(), title, text, QMessageBox::Ok);
    };
    return dialogs;
}

// The local path of a player's file, empty for a remote one.
QString localPathOf(const QString &file)
{
    const QUrl url(file);
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().isEmpty())
        return file;
    return QString();
}

QPoint overlayPlace(const QRect &around, const QSize &size)
{
    const QPoint centre((around.left() + around.right()) / 2, (around.top() + around.bottom()) / 2);
    return QPoint(centre.x() - (size.width() - 1) / 2, centre.y() - (size.height() - 1) / 2);
}

} // namespace

WaitUpload::WaitUpload()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = scaledPx(150);
    setFixedSize(side, side);
    auto *background = new QWidget(this);
    background->setFixedSize(side, side);
    background->setStyleSheet(
        QStringLiteral("background-color: #80000000;  border-radius: %1px;").arg(2 * scaledPx(3)));
    m_spinner = new BusySpinner(this, true, true);
    m_spinner->setColor(Qt::white);
    auto *label = new QLabel(tr("Uploading..."), this);
    label->setFixedWidth(side);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: %1px;")
                             .arg(scaledPx(20)));
    label->move(0, side - label->sizeHint().height() - scaledPx(10));
    label->show();
    m_spinner->show();
    m_spinner->start();
}

DisplayVideo::DisplayVideo(MediaPlayer *player, qint64 userId, const QDateTime &date,
                           QWidget *parent, bool withDownload, bool fullScreen)
    : FullScreenDisplayBase(userId, date, parent, withDownload, fullScreen)
    , m_player(player)
{
    setMouseTracking(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_renderer = new MediaRenderer(this);
    m_renderer->setMinimumSize(800, 800);
    m_renderer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_renderer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_renderer->setBackgroundColor(Qt::transparent);
    column->addWidget(m_renderer);
    player->setRenderer(m_renderer);

    m_controls = new VideoPlayerControls(this, !withDownload);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_controls->setFixedWidth(
        screen ? qMin(scaledPx(800), screen->geometry().width() - scaledPx(130)) : scaledPx(800));
    m_controls->setDuration(player->duration());
    m_controls->setPaused(player->isPaused());

    m_hideTimer.setInterval(3000);
    connect(&m_hideTimer, &QTimer::timeout, this, &DisplayVideo::hidePlayerControls);

    player->setNotifyInterval(100);
    player->setSeekType(MediaPlayer::AccurateSeek);
    m_controls->setPlayer(player);
    connect(m_controls, &VideoPlayerControls::fullScreenRequested, this,
            &DisplayVideo::toggleFullScreen);
    connect(player, &MediaPlayer::started, this, &DisplayVideo::onStartedPlay);
    connect(player, &MediaPlayer::stopped, this, &DisplayVideo::onStoppedPlay);
    connect(this, &FullScreenDisplayBase::clicked, player, &MediaPlayer::togglePause);

    positionPlayerControls();
    showPlayerControls();
    if (player->isPaused()) {
        player->pause(false);
        player->pause(true);
    }

    m_spinner = new BusySpinner(this, true, true);
    m_spinner->setColor(Qt::white);
    connect(player, &MediaPlayer::started, m_spinner, &BusySpinner::stop);
    // A file that cannot be played would otherwise leave the viewer disabled
    // under a spinner for good, its close button and keys dead.
    connect(player, &MediaPlayer::error, m_spinner, &BusySpinner::stop);
    if (!player->isPlaying())
        m_spinner->start();
    connect(m_controls, &PlayerControlsBase::playStopRequested, this,
            &DisplayVideo::onPlayStopRequested);
    connect(this, &FullScreenDisplayBase::downloadSig, this, &DisplayVideo::saveVideo);

    const QString local = localPathOf(player->file());
    if (!withDownload && !local.isEmpty() && QFileInfo(local).isFile()) {
        m_controls->enableShare();
        m_controls->enableTrimmed();
        m_titleLabel = new QLabel(this);
        QFont font = m_titleLabel->font();
        font.setPixelSize(scaledPx(12));
        m_titleLabel->setFont(font);
        m_titleLabel->move(scaledPx(10), scaledPx(10));
        setTitle(local);
        QTimer::singleShot(0, m_titleLabel, &QWidget::raise);
        connect(m_controls, &PlayerControlsBase::trimmed, this, [this](bool trimmed) {
            if (!m_player)
                return;
            if (trimmed) {
                m_player->setRepeat(-1);
            } else {
                m_player->setRepeat(0);
                m_player->setTimeRange(0, MediaPlayer::WholeFile);
            }
        });
        connect(m_controls, &VideoPlayerControls::trimVideo, this, &DisplayVideo::saveTrimmedVideo);
        connect(m_controls, &VideoPlayerControls::shareVideo, this,
                &DisplayVideo::startShareUpload);
    }
}

DisplayVideo::~DisplayVideo()
{
    if (m_player) {
        m_player->stop();
        m_player->setRepeat(0);
        m_player->setTimeRange(0, MediaPlayer::WholeFile);
    }
    emit aboutToClose();
}

QString DisplayVideo::titleHtml(const QString &baseName)
{
    return QStringLiteral("<html><b><font color=\"white\">%1</font></b></html>")
        .arg(baseName.toHtmlEscaped());
}

void DisplayVideo::setTitle(const QString &path)
{
    m_titleLabel->setText(titleHtml(QFileInfo(path).completeBaseName()));
    m_titleLabel->adjustSize();
}

void DisplayVideo::releasePlayerAndDelete()
{
    m_player = nullptr;
    deleteLater();
}

QPoint DisplayVideo::controlsPosition() const
{
    return QPoint((width() - 1) / 2 - (m_controls->width() - 1) / 2,
                  height() - scaledPx(30) - m_controls->sizeHint().height());
}

void DisplayVideo::positionPlayerControls()
{
    m_controls->move(controlsPosition());
}

void DisplayVideo::showPlayerControls()
{
    m_controls->show();
    m_controls->raise();
    m_hideTimer.start();
}

void DisplayVideo::hidePlayerControls()
{
    if (m_controls->isCursorOutside())
        m_controls->hide();
}

void DisplayVideo::onStartedPlay()
{
    positionPlayerControls();
    m_controls->show();
}

void DisplayVideo::onStoppedPlay()
{
    if (m_player)
        m_player->setPosition(0);
}

void DisplayVideo::toggleFullScreen()
{
    close();
}

void DisplayVideo::onPlayStopRequested()
{
    if (!m_player || m_player->isPlaying() || m_player->state() != PlayerState::Stopped)
        return;
    m_spinner->start();
    m_player->play();
}

void DisplayVideo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !rect().contains(event->pos())) {
        event->accept();
        close();
        return;
    }
    FullScreenDisplayBase::mousePressEvent(event);
}

void DisplayVideo::mouseMoveEvent(QMouseEvent *event)
{
    FullScreenDisplayBase::mouseMoveEvent(event);
    showPlayerControls();
}

void DisplayVideo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        emit m_controls->playStopRequested();
        showPlayerControls();
    }
    FullScreenDisplayBase::keyPressEvent(event);
}

void DisplayVideo::showEvent(QShowEvent *event)
{
    FullScreenDisplayBase::showEvent(event);
    if (m_player)
        m_player->play();
}

void DisplayVideo::resizeEvent(QResizeEvent *event)
{
    FullScreenDisplayBase::resizeEvent(event);
    if (m_controls)
        positionPlayerControls();
}

void DisplayVideo::openFile(const QString &path)
{
    if (!m_player || !QFileInfo(path).isFile())
        return;
    m_controls->resetTrim();
    m_player->stop();
    m_player->setRepeat(0);
    m_player->setTimeRange(0, MediaPlayer::WholeFile);
    m_player->setFile(path);
    m_controls->resetTrim();
    m_controls->setPaused(true);
    m_controls->setPosition(0);
    m_controls->setDuration(m_player->duration());
    if (m_titleLabel)
        setTitle(path);
    m_player->play();
}

// Save Video.

void DisplayVideo::saveVideo()
{
    // The viewer is gone by the time the file is written.
    const ViewerHooks viewerHooks = hooks();
    close();
    const QString name = ViewerFiles::cleanServiceFileName(m_videoUrl, true);
    const QString path
        = viewerHooks.saveFileName(this, tr("Save Video"), ViewerFiles::startPath(name),
                                   tr("Video Files (*.mp4 *.avi);;All Files (*)"));
    if (path.isEmpty() || !m_player)
        return;
    const auto report = [path, viewerHooks](const QString &error) {
        if (error.isEmpty()) {
            ViewerFiles::rememberFolderOf(path);
            return;
        }
        viewerHooks.information(nullptr, tr("Unable to open file"), error);
    };
    const QString file = m_player->file();
    const QString local = localPathOf(file);
    if (!local.isEmpty()) {
        // A local file is copied, off the interface thread.
        ViewerFiles::inBackground(
            [local, path] { return ViewerFiles::copyWithSaveFile(local, path); }, report);
        return;
    }
    auto *downloader = new Downloader;
    auto bytes = std::make_shared<QByteArray>();
    auto failure = std::make_shared<QString>();
    connect(downloader, &Downloader::error, downloader,
            [failure](QNetworkReply::NetworkError, const QString &text) { *failure = text; });
    connect(downloader, &Downloader::finished, downloader,
            [downloader, bytes, failure, path, report, viewerHooks] {
                downloader->deleteLater();
                if (downloader->errorCode() != QNetworkReply::NoError) {
                    qWarning() << "DisplayVideo: the video download failed, nothing written";
                    report(failure->isEmpty() ? tr("The download failed") : *failure);
                    return;
                }
                const QByteArray data = std::move(*bytes);
                bytes->clear();
                ViewerFiles::inBackground(
                    [path, data, viewerHooks] { return viewerHooks.writeFile(path, data); },
                    report);
            });
    downloader->download(QUrl(file), bytes.get());
}

// Trimming.

QString DisplayVideo::trimCandidate(const QString &path, const Exists &exists)
{
    const QFileInfo info(path);
    static const QRegularExpression ending(QStringLiteral("_[0-9]{1,2}$"));
    QString base = info.completeBaseName();
    base.remove(ending);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString folder = info.path() + QLatin1Char('/');
    for (int i = 1; i < 60; ++i) {
        const QString candidate = folder + base + QStringLiteral("_%1").arg(i) + suffix;
        if (!exists(candidate))
            return candidate;
    }
    return folder + base + QStringLiteral("_60") + suffix;
}

void DisplayVideo::saveTrimmedVideo()
{
    if (!m_player)
        return;
    const QString source = localPathOf(m_player->file());
    const QString candidate
        = trimCandidate(source, [](const QString &p) { return QFileInfo::exists(p); });
    const qint64 start = m_player->startPosition();
    const qint64 end = m_player->stopPosition();
    m_player->pause(true);
    m_player->setTimeRange(0, MediaPlayer::WholeFile);
    m_player->stop();
    QString chosen
        = hooks().saveFileName(this, tr("Save trimmed video"), candidate, tr("Videos (*.mp4)"));
    if (!chosen.isEmpty()) {
        if (QFileInfo(chosen).completeBaseName().isEmpty())
            chosen = candidate;
        const QPoint centre = overlayPlace(geometry(), QSize(1, 1));
        QTimer::singleShot(1, qApp, [source, chosen, start, end, centre] {
            if (end - start >= 1 && end != MediaPlayer::WholeFile) {
                WaitSaved::follow(
                    new Transcoder(source, chosen, start, end, centre, nullptr, trimDialogs()));
            }
        });
    }
    close();
}

// Sharing.

void DisplayVideo::startShareUpload()
{
    if (!m_player)
        return;
    auto *overlay = new WaitUpload;
    auto *api = new ShareVideoAPI;
    // The upload may end after the viewer has gone.
    const ViewerHooks viewerHooks = hooks();
    connect(api, &BaseAPI::finished, api, [api, viewerHooks] {
        if (api->isShared())
            viewerHooks.showLink(api->link());
        api->deleteLater();
    });
    connect(api, &BaseAPI::error, api, [api, viewerHooks] {
        api->deleteLater();
        QObject *context = Globals::instance().mainWindow();
        QTimer::singleShot(100, context ? context : qApp, [viewerHooks] {
            viewerHooks.warning(nullptr, tr("Server error"), tr("Upload failed"));
        });
    });
    QPointer<WaitUpload> guarded(overlay);
    connect(api, &QObject::destroyed, qApp, [guarded] {
        if (guarded)
            guarded->close();
    });
    overlay->move(overlayPlace(geometry(), overlay->size()));
    overlay->show();
    enqueueApiRequest(api, localPathOf(m_player->file()));
    close();
}
