// Recording from the capture window: the recording tool bar beside the
// region, the click-through overlay while a recording is prepared and runs,
// the STOP control, the typed-keys label, and starting and stopping the
// recorder.

#include "capture_frame/captureframe.h"

#include "capture_frame/capturefiles.h"
#include "capture_frame/capturerunstate.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/mediametadata.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/screenshotsbuttonmenu.h"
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
#include "widgets/animatedlabel.h"
#include "widgets/infodialog.h"
#include "widgets/styledwidget.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kStopStyle
    = QStringLiteral("#recordButton       { background-color: rgba(0,0,0,%2); border-radius: %1px }"
                     "#recordButton:hover { background-color: #222222; border-radius: %1px }");

} // namespace

void CaptureFrame::createRecordingControls()
{
    m_recordsBar = new RecordsButtonMenu(this);
    m_recordsBar->hide();
    connect(m_recordsBar, &RecordsButtonMenu::timerStarted, this,
            &CaptureFrame::onCountdownStarted);
    connect(m_recordsBar, &RecordsButtonMenu::timerStopped, this,
            &CaptureFrame::onCountdownStopped);
    connect(m_recordsBar, &RecordsButtonMenu::modeSelected, this, &CaptureFrame::onRecordsBarMode);
    connect(m_recordsBar, &RecordsButtonMenu::showHint, this, &CaptureFrame::showButtonHint);
    connect(m_recordsBar, &RecordsButtonMenu::hideHint, this, &CaptureFrame::hideButtonHint);

    m_recordButtonTimer.setSingleShot(true);
    m_recordButtonTimer.setInterval(5000);
    connect(&m_recordButtonTimer, &ClockTimer::timeout, this, [this] {
        m_recordButtonOpacity = 0.7;
        setRecordButtonStyle(kStopStyle);
    });

    m_typedKeys = new TypedKeysLabel(this);

    m_recorder = new NativeScreenRecorder(this);
    connect(this, &CaptureFrame::framePainted, m_recorder, &NativeScreenRecorder::onFramePainted);
    connect(m_recorder, &NativeScreenRecorder::aboutToStartCapture, this,
            &CaptureFrame::lockForRecording);
    connect(m_recorder, &NativeScreenRecorder::recordingInterrupted, this,
            &CaptureFrame::onRecordingInterrupted);
    connect(m_recorder, &NativeScreenRecorder::recordingFinished, this,
            &CaptureFrame::onRecordingFinished);
    connect(m_recorder, &NativeScreenRecorder::encoderError, this, [](const QString &text) {
        auto *dialog = new InfoDialog(Globals::instance().mainWindow());
        dialog->setText(text);
        dialog->show();
    });
    if (m_wayland)
        connect(&Globals::instance(), &Globals::mousePressed, this,
                &CaptureFrame::onWaylandMousePressed, Qt::DirectConnection);
}

void CaptureFrame::setAnimationClock(AnimationClock *clock)
{
    m_recordButtonTimer.setClock(clock);
    m_typedKeys->setClock(clock);
    m_recordsBar->startButton()->setClock(clock);
}

void CaptureFrame::setWaylandSession(bool wayland)
{
    if (wayland && !m_wayland)
        connect(&Globals::instance(), &Globals::mousePressed, this,
                &CaptureFrame::onWaylandMousePressed, Qt::DirectConnection);
    m_wayland = wayland;
}

QWidget *CaptureFrame::recordsBarWidget() const
{
    return m_recordsBar;
}

void CaptureFrame::dropRecordAreaCache()
{
    m_run->dropRecordArea();
}

ControlsPlacement::RecordArea CaptureFrame::recordControlsArea(bool *cached)
{
    const ControlsPlacement::RecordArea kept = m_run->recordArea(m_region.rect(), cached);
    if (*cached)
        return kept;
    QVector<ControlsPlacement::Screen> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens.append({screenGeometry(screen), screenAvailableGeometry(screen)});
    const ControlsPlacement::RecordArea area = ControlsPlacement::recordControlsArea(
        m_region.rect(), virtualDesktopGeometry().topLeft(), size(), screens, px50, px1);
    m_run->keepRecordArea(m_region.rect(), area);
    return area;
}

void CaptureFrame::placeRecordingBar()
{
    RecordsButtonMenu *bar = m_recordsBar;
    if (!m_region.rect().isValid() || m_region.rect().isNull()) {
        bar->hide();
        return;
    }
    if (m_mode == DragArea) {
        bar->hide();
        return;
    }
    bool cached = false;
    const ControlsPlacement::RecordArea placed = recordControlsArea(&cached);
    if (cached && m_toolBarPlacedForMode == m_mode && !m_recordsBarPos.isNull()) {
        bar->move(m_recordsBarPos);
    } else {
        m_toolBarPlacedForMode = m_mode;
        bar->fitWidth(placed.area.width());
        QPoint at;
        bool place = true;
        if (placed.area.bottom() < m_region.rect().bottom() || placed.inside) {
            if (m_mode == Recording) {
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
            m_recordsBarPos = bar->pos();
        }
    }
    // A bar inside the recorded region never shows while recording.
    const bool insideWhileRecording = m_mode == Recording && bar->y() < m_region.rect().bottom();
    if (bar->isHidden() && m_mode != DragArea && !insideWhileRecording) {
        bar->show();
        bar->raise();
        if (m_sizeInput->isHidden() && m_mode != Recording)
            m_sizeInput->show();
    }
}

void CaptureFrame::applyRecordingMask()
{
    updateControlsGeometry();
    const QRect o = outline();
    QRegion mask = QRegion(o.adjusted(-2, -2, 2, 2)) - QRegion(o.adjusted(2, 2, -2, -2));
    if (!m_controlsWidget->isHidden())
        mask += m_controlsWidget->geometry();
    if (!m_recordsBar->isHidden())
        mask += m_recordsBar->geometry();
    setMask(mask);
}

void CaptureFrame::setOverlayFlags()
{
    Qt::WindowFlags flags
        = Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint;
    if (m_wayland) {
        flags &= ~(Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        setAttribute(Qt::WA_AlwaysStackOnTop);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setWindowFlags(flags);
}

void CaptureFrame::onCountdownStarted()
{
    if (m_mode != AreaChosen)
        return;
    setOverlayFlags();
    m_countdownRunning = true;
    applyRecordingMask();
    update();
    show();
}

void CaptureFrame::onCountdownStopped()
{
    m_countdownRunning = false;
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (m_wayland) {
        setAttribute(Qt::WA_TranslucentBackground, isVideo());
        setWindowModality(Qt::WindowModal);
        setAttribute(Qt::WA_DeleteOnClose, !isVideo());
    }
    setMask(QRegion(rect()));
    show();
    update();
}

void CaptureFrame::lockForRecording()
{
    setMode(Recording);
    updateControls();
    placeToolBars();
    setShortcutsEnabled(false);
    releaseKeyboard();
    setOverlayFlags();
    applyRecordingMask();
    m_recIndicator->start();
    countClickDrag();
    m_recordButtonOpacity = 0.3;
    setRecordButtonStyle(kStopStyle);
    m_recordButtonTimer.start();
    show();
    update();
}

void CaptureFrame::onRecordsBarMode(int i)
{
    switch (i) {
    case 0:
        if (m_mode == Recording)
            onRecord();
        else
            m_cancelButton->click();
        break;
    case 2:
        m_cancelButton->click();
        emit Globals::instance().settings()->screenshotsManagerHotKey()->activated();
        break;
    case 3:
        onRecord();
        break;
    case 4:
        m_recordArmed = true;
        onRecord();
        break;
    default:
        break;
    }
}

void CaptureFrame::clickRecordStart()
{
    m_recordsBar->clickStart();
}

void CaptureFrame::onRecord()
{
    qDebug() << "CaptureFrame::onRecord()";
    if (m_mode == Recording) {
        emit m_recordsBar->enableSelect(true);
        Globals::instance().recordingActive = false;
        m_recorder->stopRecording();
        m_recordButtonTimer.stop();
        closeAndReset();
        return;
    }
    const QString folder = Globals::instance().settings()->recordingDir();
    updateCursor();
    m_hintLabel->hide();
    if (!m_recordArmed) {
        if (m_mode != AreaChosen)
            setMode(AreaChosen);
        return;
    }
    emit m_recordsBar->changeButtons(false);
    const QDateTime now = QDateTime::currentDateTime();
    const double dpr = devicePixelRatioF();
    CaptureFiles::Failure failure;
    // The name is taken at once, so that nothing else can have it.
    std::unique_ptr<QFile> file
        = CaptureFiles::createNew(folder, now, QStringLiteral("mp4"), &failure);
    QString fileName
        = file ? file->fileName() : CaptureFiles::countedName(folder, now, QStringLiteral("mp4"));
    QString error;
    if (!file) {
        error = failure == CaptureFiles::Failure::Folder
            ? tr("Output directory doesn't exist and it cannot be created.")
            : tr("Saving video has failed.");
    } else {
        file->close();
        m_region.setRect(
            SelectionGeometry::makeDivisibleByTwoAfterDpr(m_region.rect(), dpr, rect()));
        qDebug() << "CaptureFrame recording" << m_region.rect().size() << ", dpr" << dpr
                 << ", video to" << fileName;
        int code = 0;
        if (m_recorder->startRecording(m_region.rect(), fileName, &code, dpr)) {
            Globals::instance().recordingActive = true;
            emit recordingStarted();
            emit m_recordsBar->enableSelect(false);
            return;
        }
        QFile::remove(fileName);
        // The screen input fails without a code: say so rather than "Success".
        error = code != 0 ? tr(qPrintable(avErrorText(code))) : recorderStartErrorText(0);
    }
    closeAndReset();
    showRecordError(fileName, error);
}

void CaptureFrame::showRecordError(const QString &path, const QString &error)
{
    const QString message = tr("Error recording video to %1.\n\n%2").arg(path, error);
    qDebug().noquote() << message;
    m_run->recordErrors().show(message);
}

void CaptureFrame::onRecordingInterrupted()
{
    qDebug() << "ScreenshotEncoder::recordingInterrupted";
    if (m_mode == Recording)
        onRecord();
}

void CaptureFrame::onRecordingFinished(bool complete, const QString &reason)
{
    const QString fileName = m_recorder->outputFileName();
    if (!complete) {
        // An unfinished file does not play: it is not kept.
        if (!fileName.isEmpty() && QFile::exists(fileName) && !QFile::remove(fileName))
            qWarning() << "CaptureFrame: could not remove the unfinished" << fileName;
        showRecordError(fileName, reason);
        emit recordingStopped();
        return;
    }
    updateMediaMetadata(fileName);
    emit Globals::instance().noticeRequested(tr("Recording saved"), fileName);
    const int gallery = Globals::instance().settings()->galleryVisibleAfterScreenshot();
    qDebug() << "galleryVisibleAfterScreenshot video: " << gallery;
    if (gallery == 2 || gallery == 4)
        emit Globals::instance().settings()->screenshotsManagerHotKey()->activated();
    else
        emit Globals::instance().screenGalleryUpdate(false);
    emit recordingStopped();
}

void CaptureFrame::showTypedKey(const QString &key)
{
    if (key.isEmpty() || !Globals::instance().settings()->showWhatItypeOnVideo())
        return;
    const QPoint bottomCentre
        = mapToGlobal(QPoint(m_region.rect().center().x(), m_region.rect().bottom()));
    m_typedKeys->show(key, bottomCentre, devicePixelRatioF());
}

QLabel *CaptureFrame::keyboardLabel() const
{
    return m_typedKeys->label();
}

void CaptureFrame::onWaylandMousePressed()
{
    if (m_mode != Recording)
        return;
    updateHandleUnderCursor(mapFromGlobal(cursorPosition()));
    if (m_region.handle() == 0 || m_region.handle() == RegionSelection::kWhole) {
        m_hideReshow = true;
        hide();
    }
}

void CaptureFrame::hideEvent(QHideEvent *event)
{
    Drawer::hideEvent(event);
    if (m_hideReshow) {
        m_hideReshow = false;
        show();
    }
}
