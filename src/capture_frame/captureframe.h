#pragma once

#include "capture_frame/capturecanvasinput.h"
#include "capture_frame/capturecaptions.h"
#include "capture_frame/capturekeys.h"
#include "capture_frame/captureoutputs.h"
#include "capture_frame/capturepainter.h"
#include "capture_frame/capturerecordingpanel.h"
#include "capture_frame/capturerestorer.h"
#include "capture_frame/capturestate.h"
#include "capture_frame/capturetoolbars.h"
#include "capture_frame/capturetoolchoice.h"
#include "capture_frame/capturewindowops.h"
#include "capture_frame/controlsplacement.h"
#include "capture_frame/desktopfreezer.h"
#include "capture_frame/drawer/drawer.h"
#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/regionmouse.h"
#include "capture_frame/regionselection.h"
#include "capture_frame/selectionlook.h"
#include "widgets/animationclock.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class AnimationClock;
class CaptureContextMenu;
class CaptureGalleryStrip;
class CaptureControls;
class CaptureRunState;
class QScreen;

// The window of the screenshot tool. It covers the whole virtual desktop,
// shows the frozen desktop (screenshots) or stays transparent (videos), lets
// the user choose a region, annotate a screenshot with the canvas's tools
// and record a region. At most one exists; it is hidden between uses.
//
// It is made of parts it owns, each with its collaborators through its
// constructor: the region (RegionSelection) and the mouse on it
// (RegionMouse), the keys (CaptureKeys), the painting and cursors
// (CapturePainter), the frozen desktop (DesktopFreezer), what becomes of a
// screenshot (CaptureOutputs), the recording side (CaptureRecordingPanel),
// the corner controls (CaptureControls), the screenshot tool bar and size
// input (CaptureToolBars), the captions (CaptureCaptions), the context menu
// (CaptureContextMenu) and the strip of recent screenshots
// (CaptureGalleryStrip); what outlives one window comes from the
// CaptureRunState it is handed. The parts see the window through three
// views, each part taking those it uses: what they read of it
// (CaptureState), how they feed its annotation canvas (CaptureCanvasInput)
// and the window operations they set off (CaptureWindowOps). The window
// keeps the modes, the opening and closing and the wiring between its
// parts; its event handlers hand on to them.
class CaptureFrame : public Drawer,
                     public CaptureState,
                     public CaptureCanvasInput,
                     public CaptureWindowOps
{
    Q_OBJECT

public:
    enum CaptureKind { ScreenshotKind = 0, VideoKind = 2 };
    enum OpenedAs { NotOpen = 0, OpenedForScreenshot = 1, OpenedForVideo = 2 };

    // Two Escape presses within this time close the window or stop a
    // recording.
    static constexpr int kDoubleEscMs = 750;

    // run holds what outlives this window (the one error dialog of a kind,
    // the recording bar's last area); it must outlive the window.
    explicit CaptureFrame(CaptureRunState *run, QWidget *parent = nullptr);
    ~CaptureFrame() override;

    // The window's operations for the hub, the main window and the recorder.
    void start();
    void setMode(int mode) override;
    int mode() const override { return m_mode; }
    void closeFrame();
    void closeAndReset() override;
    // A running recording ends as the recording bar's stop ends it; the
    // window emits recordingStopped once its file is finished.
    void stopRecording();
    void setSelection(const QRect &selection) { m_region.setRect(selection); }
    void setLastVideoArea(const QRect &area) { m_region.setLastVideoArea(area); }
    bool isVideo() const override { return m_captureKind == VideoKind; }

    // What a test reads of the window's state, having no other view of it.
    QRect selection() const { return m_region.rect(); }
    int captureKind() const { return m_captureKind; }
    int openedAs() const { return m_openedAs; }
    bool isGeometryChanged() const { return m_freezer->isDesktopChanged(); }
    QPixmap frozenScreen() const { return m_freezer->picture(); }
    QScreen *startScreen() const { return m_screen; }

    // Collaborators a test replaces: the desktop grab, the clock of the STOP
    // dimming, the typed-keys label and the countdown, and the session kind
    // (on Wayland a click during a recording re-shows the window).
    DesktopFreezer *desktopFreezer() const { return m_freezer; }
    void setAnimationClock(AnimationClock *clock) { m_recording->setClock(clock); }
    void setWaylandSession(bool wayland) { m_recording->setWaylandSession(wayland); }

    QRect handleRect(const QPoint &centre, double scale) override;
    QImage imageDisplay() override;
    void paintFrame(QPainter *painter) override { m_painter->paintFrame(painter); }
    void updateCursor() override;
    void createPaintedObject() override;

    // r in the device pixels of widget (its device pixel ratio, each side
    // rounded).
    static QRect toDevicePixels(const QWidget *widget, const QRect &r);
    // The region in device pixels, moved by the window's place on the
    // desktop: what a recording records.
    QRect globalSelectionInDevicePixels() const;

    // Whether the region r leaves the screens of this desktop.
    static bool isOutsideScreens(const QRect &r) { return RegionSelection().isOutsideScreens(r); }

public slots:
    void lockForRecording() { m_recording->lockForRecording(); }
    void instantScreen();
    void instantRecord();
    void showFrame();
    void toggleButtonsVisibility(bool visible);

signals:
    void instantScreenRequested();
    void instantRecordRequested();
    void recordingStarted();
    void recordingStopped();
    void modeChanged();
    void framePainted(QRect frame);
    void showPopup(QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override { m_mouse->pressed(event); }
    void mouseMoveEvent(QMouseEvent *event) override { m_mouse->moved(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { m_mouse->released(event); }
    void keyPressEvent(QKeyEvent *event) override { m_keys->keyPressed(event); }
    void keyReleaseEvent(QKeyEvent *event) override { m_keys->keyReleased(event); }
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The window's own handlers of the hook, the tool bar, the context menu
    // and the gallery strip.
protected slots:
    void onCancel();
    void onEsc() { m_keys->escape(); }
    void onColor() { m_tools->colorRequested(); }
    void resetControls() override;
    void onKeyPressed(const QString &keySequence);
    // Connected to the hook's mouse signals; they do nothing.
    void onMousePressed(const QPoint &, int, uint16_t) { }
    void onMouseReleased(const QPoint &, uint16_t) { }
    void onMouseMoved(const QPoint &) { }
    void createControls();
    void onColorSelected(const QColor &color) { m_tools->colorSelected(color); }
    void updateButtonStates() { m_tools->updateButtonStates(); }
    void toggleButtonsColorState(bool colorState) { m_tools->setColorLook(colorState); }
    void onRectangle(bool checked = false) { selectTool(RectangleTool, checked); }
    void onArrow(bool checked = false) { selectTool(ArrowTool, checked); }
    void onText(bool checked = false) { selectTool(TextTool, checked); }
    void onLine(bool checked = false) { selectTool(LineTool, checked); }
    void onPixelator(bool checked = false) { selectTool(PixelatorTool, checked); }
    void onPolyline(bool checked = false) { selectTool(PolylineTool, checked); }
    void updateSelectionRectangle() override { m_mouse->dragToPointer(); }
    void loadFromWebGallery();
    void restoreImage(const QPixmap &pm) { m_restorer->restore(pm, startScreenInWindow()); }

    // Reached through the window's own controls, keys and the recorder.
private slots:
    void changeModeAfterRegionSelection() override;
    void onScreenshotToBuffer() { m_outputs->copyScreenshot(); }
    void onScreenshotSave() { m_outputs->saveScreenshot(); }
    void captureSelectionToCache() { m_outputs->captureSelectionToCache(); }
    virtual void onRecord() { m_recording->record(); }

protected:
    bool shortcutsEnabled() const;
    // The region grown by 2 pixels on every side.
    QRect outline() const { return m_region.outline(); }

    // Pieces that the tool bars, the size input, the hints and the recorder
    // bring; the window calls them at the points where they act.
    virtual void clickRecordStart();
    void showHint(const QString &text, int rollInMs, int displayMs, int rollOutMs,
                  bool countdown = true) override
    {
        m_captions->show(text, rollInMs, displayMs, rollOutMs, countdown);
    }
    void hideHint() override { m_captions->rollDown(); }
    void showToolHint(const QString &text, int rollInMs, int displayMs, int rollOutMs,
                      bool countdown = true)
    {
        m_captions->showTool(text, rollInMs, displayMs, rollOutMs, countdown);
    }
    void showNextToolHint(int tool) { m_tools->showNextToolHint(tool); }
    void placeSizeInput() override;
    bool sizeLocked() const { return m_toolBars->sizeInput()->isLocked(); }
    QSize lockedSize() const { return m_toolBars->sizeInput()->enteredSize(); }
    void setShortcutsEnabled(bool enabled) override;

    // Controls (captureframecontrols.cpp).
    void updateControls() override;
    void updateControlsVisibility();
    void updateControlsGeometry();
    void placeToolBars() override;
    void buildContextMenu();
    void showContextMenu(const QPoint &globalPos);
    void onScreensChanged();
    void showButtonHint(const QString &hint);
    void hideButtonHint() { m_toolBars->hideButtonHint(); }
    void onToolBarMode(int i);
    void selectTool(int tool, bool checked) { m_tools->select(tool, checked); }

    // The strip of recent screenshots.
    void createGalleryStrip();
    void onRecentClicked(int index) { m_restorer->restoreRecent(index, startScreenInWindow()); }
    // The screen the window opened on, in window coordinates.
    QRect startScreenInWindow() const;

    // Outputs (its CaptureOutputs).
    QPixmap resultPixmap() { return m_outputs->resultPixmap(); }
    static void showGalleryAfterScreenshot(int setting);

    // Recording (its CaptureRecordingPanel).
    void createRecordingControls();
    ControlsPlacement::RecordArea recordControlsArea(bool *cached)
    {
        return m_recording->recordArea(m_region.rect(), size(), cached);
    }
    void applyRecordingMask() override;

    void onGlobalKeyPressed(const QString &keySequence);
    void onGlobalKeyReleased(const QString &key) { m_keys->onGlobalKeyReleased(key); }
    void onGlobalEnter(const QString &keySequence);
    void onGestureComplete();

    // Opens the window over the picture once it is there.
    void openOnPicture(const QPixmap &picture, const QRect &desktop);
    void applyPresetRegion();
    void shadeOutside(QPainter *painter) { m_painter->shadeOutside(painter); }
    void paintSelectionBorder(QPainter *painter) { SelectionLook::paintBorder(painter, outline()); }
    void paintSelectionHandles(QPainter *painter)
    {
        SelectionLook::paintHandles(painter, outline());
    }
    void paintRecordingFrame(QPainter *painter) { m_painter->paintRecordingFrame(painter); }
    void drawLabel(QPainter *painter, const QPoint &point, const QString &text, double scale)
    {
        SelectionLook::drawLabel(painter, point, text, scale);
    }
    QRect labelTextRect(const QPoint &point, const QString &text, double scale) const
    {
        return SelectionLook::labelTextRect(point, text, scale);
    }
    // The box of the region's "W x H" label at point.
    QRect sizeLabelRect(const QPoint &point, double scale) const
    {
        return SelectionLook::sizeLabelRect(selection().size(), point, scale);
    }
    void updateRegions(const QRect &pointerArea) { m_mouse->updateRegions(pointerArea); }
    static void paintCrosshair(QPainter *painter, const QSize &side, const QPoint &shift)
    {
        SelectionLook::paintCrosshair(painter, side, shift);
    }
    void updateCrosshairCursor() { m_painter->updateCrosshairCursor(); }

    // Region selection (its RegionMouse).
    QRect resizedSelection(const QPoint &p) { return m_mouse->resizedSelection(p); }
    void updateHandleUnderCursor(const QPoint &p) override { m_mouse->updateHandleUnderCursor(p); }
    void checkMinimumSelection(const std::function<void()> &then);
    // resizedSelection, with the Shift axis lock while the region is moved.
    QRect selectionForPointer(const QPoint &p) override { return m_mouse->selectionForPointer(p); }
    // The guidance hints of mode 0, at start and on pointer moves.
    void updateSelectHints(bool atStart);

    // First, so that they are null before anything of the window sends it
    // events: the parts below are made in the constructor's body.
    CaptureKeys *m_keys = nullptr;
    std::unique_ptr<CapturePainter> m_painter;
    int m_captureKind = ScreenshotKind;
    int m_openedAs = NotOpen;
    CaptureRunState *m_run;
    CaptureOutputs *m_outputs;
    RegionSelection m_region;
    QPoint m_cursorPos;
    QScreen *m_screen = nullptr;
    bool m_closeAllowed = true;
    bool m_buttonsShown = false;
    QTimer m_escTimer;
    DesktopFreezer *m_freezer;
    CaptureToolBars *m_toolBars;
    CaptureControls *m_controls = nullptr;
    CaptureContextMenu *m_contextMenu = nullptr;
    CaptureCaptions *m_captions = nullptr;
    std::unique_ptr<CaptureToolChoice> m_tools;
    CaptureGalleryStrip *m_galleryStrip = nullptr;
    CaptureRecordingPanel *m_recording = nullptr;
    RegionMouse *m_mouse = nullptr;
    CaptureRestorer *m_restorer = nullptr;

private:
    // The window as its parts see it.
    RegionSelection &region() override { return m_region; }
    QPoint cursorPos() const override { return m_cursorPos; }
    void setCursorPos(const QPoint &p) override { m_cursorPos = p; }
    Drawer *canvas() override { return this; }
    void clearObjects() override;
    bool buttonsShown() const override { return m_buttonsShown; }
    Input input() const override
    {
        return {m_leftPressed, m_rightPressed, m_objectPressed,
                m_ctrlHeld,    m_shiftHeld,    m_spaceHeld};
    }
    void setButtonsPressed(bool left, bool right) override
    {
        m_leftPressed = left;
        m_rightPressed = right;
    }
    void setObjectPressed(bool pressed) override { m_objectPressed = pressed; }
    void clearCtrlHeld() override { m_ctrlHeld = false; }
    void setCanvasPoint(const QPoint &current) override { m_currentPoint = current; }
    void grabObjectAt(const QPoint &p) override;
    bool textSelected() const override { return selectedText(); }
    void canvasMousePress(QMouseEvent *event) override { Drawer::mousePressEvent(event); }
    void canvasMouseMove(QMouseEvent *event) override { Drawer::mouseMoveEvent(event); }
    void canvasMouseRelease(QMouseEvent *event) override { Drawer::mouseReleaseEvent(event); }
    void canvasKeyPress(QKeyEvent *event) override { Drawer::keyPressEvent(event); }
    void canvasKeyRelease(QKeyEvent *event) override { Drawer::keyReleaseEvent(event); }
    void canvasWheel(QWheelEvent *event) override { Drawer::wheelEvent(event); }
    void canvasCursor() override { Drawer::updateCursor(); }
    void paintCanvas(QPainter *painter) override { Drawer::paintFrame(painter); }
};
