// Recording from the capture window: when the recording tool bar shows and
// where, the click-through overlay while a recording is prepared and runs,
// the STOP control, and when to start and stop; the bar, the recorder and
// the file work are the window's CaptureRecordingPanel.

#include "capture_frame/captureframe.h"

#include "capture_frame/capturecaptions.h"
#include "capture_frame/capturecontrols.h"
#include "capture_frame/capturerecordingpanel.h"
#include "capture_frame/capturerunstate.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/desktopfreezer.h"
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

namespace { } // namespace

void CaptureFrame::createRecordingControls()
{
    m_recording = new CaptureRecordingPanel(this, m_run);
    m_recording->setBarPlacedForMode(Closed);
    RecordsButtonMenu *bar = m_recording->bar();
    connect(bar, &RecordsButtonMenu::timerStarted, this, &CaptureFrame::onCountdownStarted);
    connect(bar, &RecordsButtonMenu::timerStopped, this, &CaptureFrame::onCountdownStopped);
    connect(bar, &RecordsButtonMenu::modeSelected, this, &CaptureFrame::onRecordsBarMode);
    connect(bar, &RecordsButtonMenu::showHint, this, &CaptureFrame::showButtonHint);
    connect(bar, &RecordsButtonMenu::hideHint, this, &CaptureFrame::hideButtonHint);
    connect(m_recording, &CaptureRecordingPanel::stopFaded, this,
            [this] { m_controls->setStopOpacity(0.7); });

    NativeScreenRecorder *recorder = m_recording->recorder();
    connect(this, &CaptureFrame::framePainted, recorder, &NativeScreenRecorder::onFramePainted);
    connect(recorder, &NativeScreenRecorder::aboutToStartCapture, this,
            &CaptureFrame::lockForRecording);
    connect(recorder, &NativeScreenRecorder::recordingInterrupted, this,
            &CaptureFrame::onRecordingInterrupted);
    connect(recorder, &NativeScreenRecorder::recordingFinished, this,
            &CaptureFrame::onRecordingFinished);
    connect(recorder, &NativeScreenRecorder::encoderError, this, [](const QString &text) {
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
    m_recording->setClock(clock);
}

void CaptureFrame::setWaylandSession(bool wayland)
{
    if (wayland && !m_wayland)
        connect(&Globals::instance(), &Globals::mousePressed, this,
                &CaptureFrame::onWaylandMousePressed, Qt::DirectConnection);
    m_wayland = wayland;
}

void CaptureFrame::dropRecordAreaCache()
{
    m_run->dropRecordArea();
}

ControlsPlacement::RecordArea CaptureFrame::recordControlsArea(bool *cached)
{
    return m_recording->recordArea(m_region.rect(), size(), cached);
}

void CaptureFrame::placeRecordingBar()
{
    const bool shown
        = m_recording->placeBar(m_region.rect(), m_mode, m_mode == DragArea, m_mode == Recording);
    if (shown && m_toolBars->sizeInput()->isHidden() && m_mode != Recording)
        m_toolBars->sizeInput()->show();
}

void CaptureFrame::applyRecordingMask()
{
    updateControlsGeometry();
    setMask(m_recording->recordingMask(outline(), m_controls->widget()));
}

void CaptureFrame::setOverlayFlags()
{
    m_recording->setOverlayFlags(m_wayland);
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
    m_controls->recIndicator()->start();
    m_captions->countClickDrag();
    m_controls->setStopOpacity(0.3);
    m_recording->startStopFade();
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
            m_controls->cancelButton()->click();
        break;
    case 2:
        m_controls->cancelButton()->click();
        emit Globals::instance().settings()->screenshotsManagerHotKey()->activated();
        break;
    case 3:
        onRecord();
        break;
    case 4:
        m_recording->setArmed(true);
        onRecord();
        break;
    default:
        break;
    }
}

void CaptureFrame::clickRecordStart()
{
    m_recording->bar()->clickStart();
}

void CaptureFrame::onRecord()
{
    qDebug() << "CaptureFrame::onRecord()";
    if (m_mode == Recording) {
        emit m_recording->bar()->enableSelect(true);
        Globals::instance().recordingActive = false;
        m_recording->recorder()->stopRecording();
        m_recording->cancelStopFade();
        closeAndReset();
        return;
    }
    const QString folder = Globals::instance().settings()->recordingDir();
    updateCursor();
    m_captions->hide();
    if (!m_recording->isArmed()) {
        if (m_mode != AreaChosen)
            setMode(AreaChosen);
        return;
    }
    emit m_recording->bar()->changeButtons(false);
    QRect region = m_region.rect();
    const CaptureRecordingPanel::Start started
        = m_recording->start(&region, devicePixelRatioF(), rect(), folder);
    m_region.setRect(region);
    if (started.error.isEmpty()) {
        Globals::instance().recordingActive = true;
        emit recordingStarted();
        emit m_recording->bar()->enableSelect(false);
        return;
    }
    closeAndReset();
    m_recording->showError(started.fileName, started.error);
}

void CaptureFrame::onRecordingInterrupted()
{
    qDebug() << "ScreenshotEncoder::recordingInterrupted";
    if (m_mode == Recording)
        onRecord();
}

void CaptureFrame::onRecordingFinished(bool complete, const QString &reason)
{
    m_recording->finish(complete, reason);
    emit recordingStopped();
}

void CaptureFrame::showTypedKey(const QString &key)
{
    if (key.isEmpty() || !Globals::instance().settings()->showWhatItypeOnVideo())
        return;
    const QPoint bottomCentre
        = mapToGlobal(QPoint(m_region.rect().center().x(), m_region.rect().bottom()));
    m_recording->typedKeys()->show(key, bottomCentre, devicePixelRatioF());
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
