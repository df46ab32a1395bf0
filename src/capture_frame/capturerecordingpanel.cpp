#include "capture_frame/capturerecordingpanel.h"

#include "capture_frame/capturecaptions.h"
#include "capture_frame/capturecontrols.h"
#include "capture_frame/capturefiles.h"
#include "capture_frame/capturerunstate.h"
#include "capture_frame/capturestate.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/capturewindowops.h"
#include "capture_frame/drawer/drawer.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/mediametadata.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/regionselection.h"
#include "capture_frame/selectiongeometry.h"
#include "capture_frame/startrecordbutton.h"
#include "capture_frame/typedkeyslabel.h"
#include "capture_frame/videorecindicatorlabel.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "recording/libavsupport.h"
#include "recording/nativescreenrecorder.h"
#include "widgets/infodialog.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

// The texts keep the capture window's translation context.

CaptureRecordingPanel::CaptureRecordingPanel(QWidget *window, CaptureState *state,
                                             CaptureWindowOps *ops, CaptureRunState *run,
                                             CaptureControls *controls, CaptureCaptions *captions,
                                             CaptureToolBars *toolBars)
    : QObject(window)
    , m_window(window)
    , m_state(state)
    , m_ops(ops)
    , m_run(run)
    , m_controls(controls)
    , m_captions(captions)
    , m_toolBars(toolBars)
    , m_bar(new RecordsButtonMenu(window,
                                  run ? run->barDeviceSource() : RecordsButtonMenu::DeviceSource()))
    , m_recorder(new NativeScreenRecorder(window))
    , m_typedKeys(new TypedKeysLabel(window))
{
    m_bar->hide();
    m_stopFade.setSingleShot(true);
    m_stopFade.setInterval(5000);
    connect(&m_stopFade, &ClockTimer::timeout, this, &CaptureRecordingPanel::stopFaded);
    connect(this, &CaptureRecordingPanel::stopFaded, this,
            [this] { m_controls->setStopOpacity(0.7); });
    setBarPlacedForMode(CaptureState::Closed);
    connect(m_bar, &RecordsButtonMenu::timerStarted, this,
            &CaptureRecordingPanel::onCountdownStarted);
    connect(m_bar, &RecordsButtonMenu::timerStopped, this,
            &CaptureRecordingPanel::onCountdownStopped);
    connect(m_bar, &RecordsButtonMenu::modeSelected, this, &CaptureRecordingPanel::onBarMode);
    connect(m_controls, &CaptureControls::stopPressed, this,
            &CaptureRecordingPanel::recordRequested);

    connect(m_recorder, &NativeScreenRecorder::aboutToStartCapture, this,
            &CaptureRecordingPanel::lockForRecording);
    connect(m_recorder, &NativeScreenRecorder::recordingInterrupted, this,
            &CaptureRecordingPanel::onRecordingInterrupted);
    connect(m_recorder, &NativeScreenRecorder::recordingFinished, this,
            &CaptureRecordingPanel::onRecordingFinished);
    connect(m_recorder, &NativeScreenRecorder::encoderError, this, [](const QString &text) {
        auto *dialog = new InfoDialog(Globals::instance().mainWindow());
        dialog->setText(text);
        dialog->show();
    });
    setWaylandSession(Globals::instance().isWayland());
}

void CaptureRecordingPanel::setWaylandSession(bool wayland)
{
    if (wayland && !m_wayland)
        connect(&Globals::instance(), &Globals::mousePressed, this,
                &CaptureRecordingPanel::onWaylandMousePressed, Qt::DirectConnection);
    m_wayland = wayland;
}

void CaptureRecordingPanel::setClock(AnimationClock *clock)
{
    m_stopFade.setClock(clock);
    m_typedKeys->setClock(clock);
    m_bar->startButton()->setClock(clock);
}

void CaptureRecordingPanel::startStopFade()
{
    m_stopFade.start();
}

void CaptureRecordingPanel::cancelStopFade()
{
    m_stopFade.stop();
}

ControlsPlacement::RecordArea
CaptureRecordingPanel::recordArea(const QRect &region, const QSize &windowSize, bool *cached)
{
    const ControlsPlacement::RecordArea kept = m_run->recordArea(region, cached);
    if (*cached)
        return kept;
    QVector<ControlsPlacement::Screen> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens.append({screenGeometry(screen), screenAvailableGeometry(screen)});
    const ControlsPlacement::RecordArea area = ControlsPlacement::recordControlsArea(
        region, virtualDesktopGeometry().topLeft(), windowSize, screens, px50, px1);
    m_run->keepRecordArea(region, area);
    return area;
}

CaptureRecordingPanel::Start
CaptureRecordingPanel::start(QRect *region, double dpr, const QRect &bounds, const QString &folder)
{
    const QDateTime now = QDateTime::currentDateTime();
    CaptureFiles::Failure failure;
    // The name is taken at once, so that nothing else can have it.
    std::unique_ptr<QFile> file
        = CaptureFiles::createNew(folder, now, QStringLiteral("mp4"), &failure);
    if (!file)
        return {CaptureFiles::countedName(folder, now, QStringLiteral("mp4")),
                failure == CaptureFiles::Failure::Folder
                    ? QCoreApplication::translate(
                        "CaptureFrame", "Output directory doesn't exist and it cannot be created.")
                    : QCoreApplication::translate("CaptureFrame", "Saving video has failed.")};
    const QString fileName = file->fileName();
    file->close();
    *region = SelectionGeometry::makeDivisibleByTwoAfterDpr(*region, dpr, bounds);
    qDebug() << "CaptureFrame recording" << region->size() << ", dpr" << dpr << ", video to"
             << fileName;
    int code = 0;
    if (m_recorder->startRecording(*region, fileName, &code, dpr))
        return {fileName, QString()};
    QFile::remove(fileName);
    // The screen input fails without a code: say so rather than "Success".
    return {fileName,
            code != 0 ? QCoreApplication::translate("CaptureFrame", qPrintable(avErrorText(code)))
                      : recorderStartErrorText(0)};
}

void CaptureRecordingPanel::showError(const QString &path, const QString &error)
{
    const QString message
        = QCoreApplication::translate("CaptureFrame", "Error recording video to %1.\n\n%2")
              .arg(path, error);
    qDebug().noquote() << message;
    m_run->recordErrors().show(message);
}

void CaptureRecordingPanel::finish(bool complete, const QString &reason)
{
    const QString fileName = m_recorder->outputFileName();
    if (!complete) {
        // An unfinished file does not play: it is not kept.
        if (!fileName.isEmpty() && QFile::exists(fileName) && !QFile::remove(fileName))
            qWarning() << "CaptureFrame: could not remove the unfinished" << fileName;
        showError(fileName, reason);
        return;
    }
    updateMediaMetadata(fileName);
    emit Globals::instance().noticeRequested(
        QCoreApplication::translate("CaptureFrame", "Recording saved"), fileName);
    Settings *settings = Globals::instance().settings();
    const int gallery = settings->galleryVisibleAfterScreenshot();
    qDebug() << "galleryVisibleAfterScreenshot video: " << gallery;
    if (gallery == 2 || gallery == 4)
        emit settings->screenshotsManagerHotKey()->activated();
    else
        emit Globals::instance().screenGalleryUpdate(false);
}

bool CaptureRecordingPanel::placeBar(const QRect &region, int mode, bool dragging, bool recording)
{
    RecordsButtonMenu *bar = m_bar;
    if (!region.isValid() || region.isNull() || dragging) {
        bar->hide();
        return false;
    }
    bool cached = false;
    const ControlsPlacement::RecordArea placed = recordArea(region, m_window->size(), &cached);
    if (cached && m_toolBarPlacedForMode == mode && !m_barPos.isNull()) {
        bar->move(m_barPos);
    } else {
        m_toolBarPlacedForMode = mode;
        bar->fitWidth(placed.area.width());
        QPoint at;
        bool place = true;
        if (placed.area.bottom() < region.bottom() || placed.inside) {
            if (recording) {
                if (bar->isVisible())
                    bar->hide();
                place = false;
            } else {
                at = QPoint(placed.area.left(), placed.area.bottom() - bar->height());
            }
        } else {
            at = QPoint(placed.area.left(), placed.area.bottom() + px10);
        }
        if (place) {
            bar->move(at);
            const QPoint origin = virtualDesktopGeometry().topLeft();
            const QPoint bottomRight = bar->geometry().bottomRight() + origin - QPoint(px5, 0);
            QScreen *right = screenAt(bottomRight);
            if (!right || !screenGeometry(right).contains(bottomRight)) {
                const QPoint bottomLeft = bar->geometry().bottomLeft() + origin;
                if (QScreen *left = screenAt(bottomLeft))
                    bar->move(screenGeometry(left).right() - origin.x() - bar->width() + 1, at.y());
            }
            m_barPos = bar->pos();
        }
    }
    // A bar inside the recorded region never shows while recording.
    const bool insideWhileRecording = recording && bar->y() < region.bottom();
    if (!bar->isHidden() || insideWhileRecording)
        return false;
    bar->show();
    bar->raise();
    return true;
}

void CaptureRecordingPanel::setOverlayFlags(bool wayland)
{
    Qt::WindowFlags flags
        = Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint;
    if (wayland) {
        flags &= ~(Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        m_window->setAttribute(Qt::WA_AlwaysStackOnTop);
        m_window->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_window->setWindowFlags(flags);
}

QRegion CaptureRecordingPanel::recordingMask(const QRect &outline, const QWidget *controls) const
{
    const QRect &o = outline;
    QRegion mask = QRegion(o.adjusted(-2, -2, 2, 2)) - QRegion(o.adjusted(2, 2, -2, -2));
    if (!controls->isHidden())
        mask += controls->geometry();
    if (!m_bar->isHidden())
        mask += m_bar->geometry();
    return mask;
}

void CaptureRecordingPanel::placeRecordingBar()
{
    const int mode = m_state->mode();
    const bool recording = mode == CaptureState::Recording;
    const bool shown
        = placeBar(m_state->region().rect(), mode, mode == CaptureState::DragArea, recording);
    if (shown && m_toolBars->sizeInput()->isHidden() && !recording)
        m_toolBars->sizeInput()->show();
}

void CaptureRecordingPanel::onCountdownStarted()
{
    if (m_state->mode() != CaptureState::AreaChosen)
        return;
    setOverlayFlags(m_wayland);
    m_countdownRunning = true;
    m_ops->applyRecordingMask();
    m_window->update();
    m_window->show();
}

void CaptureRecordingPanel::onCountdownStopped()
{
    m_countdownRunning = false;
    m_window->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (m_wayland) {
        m_window->setAttribute(Qt::WA_TranslucentBackground, m_state->isVideo());
        m_window->setWindowModality(Qt::WindowModal);
        m_window->setAttribute(Qt::WA_DeleteOnClose, !m_state->isVideo());
    }
    m_window->setMask(QRegion(m_window->rect()));
    m_window->show();
    m_window->update();
}

void CaptureRecordingPanel::lockForRecording()
{
    m_ops->setMode(CaptureState::Recording);
    m_ops->updateControls();
    m_ops->placeToolBars();
    m_ops->setShortcutsEnabled(false);
    m_window->releaseKeyboard();
    setOverlayFlags(m_wayland);
    m_ops->applyRecordingMask();
    m_controls->recIndicator()->start();
    m_captions->countClickDrag();
    m_controls->setStopOpacity(0.3);
    startStopFade();
    m_window->show();
    m_window->update();
}

void CaptureRecordingPanel::onBarMode(int i)
{
    switch (i) {
    case 0:
        if (m_state->mode() == CaptureState::Recording)
            emit recordRequested();
        else
            m_controls->cancelButton()->click();
        break;
    case 2:
        m_controls->cancelButton()->click();
        emit Globals::instance().settings()->screenshotsManagerHotKey()->activated();
        break;
    case 3:
        emit recordRequested();
        break;
    case 4:
        setArmed(true);
        emit recordRequested();
        break;
    default:
        break;
    }
}

void CaptureRecordingPanel::record()
{
    qDebug() << "CaptureFrame::onRecord()";
    if (m_state->mode() == CaptureState::Recording) {
        emit m_bar->enableSelect(true);
        Globals::instance().recordingActive = false;
        m_recorder->stopRecording();
        cancelStopFade();
        m_ops->closeAndReset();
        return;
    }
    const QString folder = Globals::instance().settings()->recordingDir();
    m_state->canvas()->updateCursor();
    m_captions->hide();
    if (!m_armed) {
        if (m_state->mode() != CaptureState::AreaChosen)
            m_ops->setMode(CaptureState::AreaChosen);
        return;
    }
    emit m_bar->changeButtons(false);
    QRect region = m_state->region().rect();
    const Start started = start(&region, m_window->devicePixelRatioF(), m_window->rect(), folder);
    m_state->region().setRect(region);
    if (started.error.isEmpty()) {
        Globals::instance().recordingActive = true;
        emit recordingStarted();
        emit m_bar->enableSelect(false);
        return;
    }
    m_ops->closeAndReset();
    showError(started.fileName, started.error);
}

void CaptureRecordingPanel::onRecordingInterrupted()
{
    qDebug() << "ScreenshotEncoder::recordingInterrupted";
    if (m_state->mode() == CaptureState::Recording)
        emit recordRequested();
}

void CaptureRecordingPanel::onRecordingFinished(bool complete, const QString &reason)
{
    finish(complete, reason);
    emit recordingStopped();
}

void CaptureRecordingPanel::showTypedKey(const QString &key)
{
    if (key.isEmpty() || !Globals::instance().settings()->showWhatItypeOnVideo())
        return;
    const QRect region = m_state->region().rect();
    const QPoint bottomCentre = m_window->mapToGlobal(QPoint(region.center().x(), region.bottom()));
    m_typedKeys->show(key, bottomCentre, m_window->devicePixelRatioF());
}

void CaptureRecordingPanel::onWaylandMousePressed()
{
    if (m_state->mode() != CaptureState::Recording)
        return;
    m_ops->updateHandleUnderCursor(m_window->mapFromGlobal(cursorPosition()));
    const int handle = m_state->region().handle();
    if (handle == 0 || handle == RegionSelection::kWhole) {
        m_hideReshow = true;
        m_window->hide();
    }
}

bool CaptureRecordingPanel::takeReshow()
{
    const bool reshow = m_hideReshow;
    m_hideReshow = false;
    return reshow;
}
