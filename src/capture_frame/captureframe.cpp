#include "capture_frame/captureframe.h"

#include "capture_frame/capturecontextmenu.h"
#include "capture_frame/capturecontrols.h"
#include "capture_frame/capturegallerystrip.h"
#include "capture_frame/capturerunstate.h"
#include "capture_frame/captureshortcuts.h"
#include "capture_frame/drawer/pixelatorrectangle.h"
#include "capture_frame/drawer/pixelatorregistry.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "capture_frame/screenshotsview.h"
#include "capture_frame/selectiongeometry.h"
#include "capture_frame/typedkeyslabel.h"
#include "capture_frame/videorecindicatorlabel.h"
#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"
#include "recording/nativescreenrecorder.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"
#include "widgets/styledwidget.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// libuiohook event types of the synthetic gesture clicks.
constexpr int kHookMousePressed = 7;
constexpr int kHookMouseReleased = 8;

} // namespace

CaptureFrame::CaptureFrame(CaptureRunState *run, QWidget *parent)
    : Drawer(parent)
    , m_run(run)
    , m_outputs(new CaptureOutputs(this, this, &run->saveErrors(),
                                   Globals::instance().cacheManager(),
                                   Globals::instance().settings(), this))
    , m_freezer(new DesktopFreezer(this))
    , m_toolBars(new CaptureToolBars(this, [this] { return m_mode == Editing; }))
{
    m_escTimer.setSingleShot(true);
    m_escTimer.setInterval(kDoubleEscMs);
    setMouseTracking(true);
    createControls();
    createRecordingControls();
    m_painter = std::make_unique<CapturePainter>(this, this, this, this, m_freezer, m_toolBars,
                                                 m_outputs, m_recording);
    m_mouse = new RegionMouse(this, this, this, this, m_toolBars, m_recording, m_freezer);
    connect(m_toolBars->sizeInput(), &InputFrameSizeLocker::sizeEdited, m_mouse,
            &RegionMouse::applyEnteredSize);
    m_restorer = new CaptureRestorer(this, this, this, m_outputs, m_freezer, m_toolBars,
                                     m_galleryStrip, Globals::instance().cacheManager());
    connect(m_mouse, &RegionMouse::pressStarted, this, [this] {
        m_contextMenu->hide();
        toggleButtonsColorState(false);
    });
    connect(m_mouse, &RegionMouse::hoveredWhileSelecting, this,
            [this] { updateSelectHints(false); });
    connect(m_mouse, &RegionMouse::contextMenuRequested, this, &CaptureFrame::showContextMenu);
    connect(m_mouse, &RegionMouse::videoRegionChosen, this, &CaptureFrame::instantRecordRequested);

    Settings *settings = Globals::instance().settings();
    connect(settings->captureFrameHotKey(), &GlobalHotKey::activated, this,
            &CaptureFrame::instantScreen);
    connect(settings->videoRecordHotKey(), &GlobalHotKey::activated, this,
            &CaptureFrame::instantRecord);
    GlobalActions *actions = Globals::instance().actions();
    connect(actions->screenshotAction(), &QAction::triggered, this, &CaptureFrame::instantScreen);
    connect(actions->captureVideoAction(), &QAction::triggered, this, &CaptureFrame::instantRecord);
    connect(this, &CaptureFrame::instantRecordRequested, this, &CaptureFrame::onRecord,
            Qt::QueuedConnection);

    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    connect(tracker, &KeyMouseEventsTracker::keyPressed, this, &CaptureFrame::onKeyPressed);
    connect(tracker, &KeyMouseEventsTracker::keyTyped, this, &CaptureFrame::onKeyPressed);
    connect(tracker, &KeyMouseEventsTracker::keyPressed, this, &CaptureFrame::onGlobalKeyPressed);
    connect(tracker, &KeyMouseEventsTracker::keyPressed, this, &CaptureFrame::onGlobalEnter);
    connect(tracker, &KeyMouseEventsTracker::keyReleased, this, &CaptureFrame::onGlobalKeyReleased);
    connect(tracker, &KeyMouseEventsTracker::gestureComplete, this,
            &CaptureFrame::onGestureComplete);
    connect(tracker, &KeyMouseEventsTracker::mousePressed, this, &CaptureFrame::onMousePressed);
    connect(tracker, &KeyMouseEventsTracker::mouseReleased, this, &CaptureFrame::onMouseReleased);
    connect(tracker, &KeyMouseEventsTracker::mouseMoved, this, &CaptureFrame::onMouseMoved);

    CacheManager *cache = Globals::instance().cacheManager();
    connect(cache, &CacheManager::loadingFinished, m_outputs, &CaptureOutputs::onSharedLinkReady);
    connect(cache, &CacheManager::shareApiError, m_outputs, &CaptureOutputs::onShareError);
    m_keys = new CaptureKeys(this, this, this, this, m_escTimer);
    connect(m_keys, &CaptureKeys::recordingStopRequested, this, &CaptureFrame::onRecord);
    connect(m_keys, &CaptureKeys::cancelRequested, this, &CaptureFrame::onCancel);
    connect(m_keys->shortcuts(), &CaptureShortcuts::copyRequested, this,
            &CaptureFrame::onScreenshotToBuffer);
    connect(m_keys->shortcuts(), &CaptureShortcuts::saveRequested, this,
            &CaptureFrame::onScreenshotSave);
    connect(this, &Drawer::drawingModeChanged, this, &CaptureFrame::updateControls);
    connect(this, &Drawer::selectedObjectChanged, m_keys, &CaptureKeys::updateCopyShortcuts);
    connect(this, &Drawer::selectedObjectChanged, this, [this] {
        if (m_drawingMode == NoTool && selectedObject() && Globals::hintsEnabled(-1))
            showNextToolHint(NoTool);
    });
    // A new screen layout has its own work area.
    connect(qApp, &QGuiApplication::screenAdded, this, &CaptureFrame::onScreensChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, &CaptureFrame::onScreensChanged);

    connect(&m_undoStack, &QUndoStack::indexChanged, this,
            [](int index) { pixelatorRegistry::removeTag(index); });

    buildContextMenu();

    connect(this, &Drawer::shiftKeyChanged, m_mouse, &RegionMouse::onShiftKeyChanged);
    grabGesture(Qt::PinchGesture);
    setAttribute(Qt::WA_AcceptTouchEvents);
    installEventFilter(this);
    connect(this, &CaptureFrame::recordingStopped, this, &QObject::deleteLater);
    setObjectName(QStringLiteral("CaptureFrame"));
    toggleButtonsVisibility(true);
}

CaptureFrame::~CaptureFrame() = default;

bool CaptureFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::FocusIn)
            qDebug() << "CaptureFrame focus in";
        else if (event->type() == QEvent::FocusOut)
            qDebug() << "CaptureFrame focus out";
        else if (event->type() == QEvent::Leave)
            unsetCursor();
    }
    return Drawer::eventFilter(watched, event);
}

void CaptureFrame::toggleButtonsVisibility(bool visible)
{
    if (visible)
        m_buttonsShown = true;
}

void CaptureFrame::showFrame()
{
    if (m_captureKind == ScreenshotKind && isHidden())
        start();
}

void CaptureFrame::start()
{
    if (isVisible() || m_freezer->isBusy())
        return;
    pixelatorRegistry::clear();
    m_controls->refreshWorkArea();
    m_closeAllowed = false;
    m_buttonsShown = false;
    Globals::instance().settings()->setUploadEnabled(true);
    clearMask();

    const bool video = isVideo();
    const bool seeThrough = video && translucentWindowsShow();
    m_painter->setSeeThrough(seeThrough);
    setStyleSheet(QStringLiteral(".CaptureFrame { background-color: %1 }")
                      .arg(seeThrough ? QStringLiteral("transparent") : QStringLiteral("black")));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground, seeThrough);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose, !video);
    m_leftPressed = false;
    m_rightPressed = false;

    applyPresetRegion();

    const QPoint pointer = cursorPosition();
    m_screen = screenAt(pointer);
    if (!m_screen)
        m_screen = primaryScreen();
    qInfo() << "CaptureFrame::start m_screen at cursor" << pointer << "geometry"
            << screenGeometry(m_screen);

    const QRect desktop = virtualDesktopGeometry();
    const bool wayland = Globals::instance().isWayland();
    if (wayland && video) {
        openOnPicture(DesktopFreezer::black(usableDesktopGeometry().size()), desktop);
        return;
    }
    m_freezer->request(desktop, wayland, [this, desktop](const QPixmap &picture) {
        openOnPicture(picture, desktop);
    });
}

void CaptureFrame::applyPresetRegion()
{
    const Globals &hub = Globals::instance();
    const bool remembered = Globals::instance().settings()->showLastSelectedArea();
    if (hub.isFrameSizeLocked()) {
        m_toolBars->sizeInput()->setLocked(true);
        const QRect start = remembered ? hub.lastSelectedArea(isVideo()) : m_region.rect();
        m_region.setRect(QRect(start.topLeft(), hub.lockedFrameSize()));
    } else {
        m_region.setRect(remembered ? hub.lastSelectedArea(isVideo()) : QRect());
    }
    if (m_region.rect().isValid())
        m_toolBars->sizeInput()->hide();
    m_toolBars->sizeInput()->setEnteredSize(m_region.rect().size().expandedTo(QSize(0, 0)));
}

void CaptureFrame::placeSizeInput()
{
    m_toolBars->placeSizeInput(m_region.rect(), m_mode == SelectArea,
                               isVideo() && m_region.rect().isValid());
    placeToolBars();
}

void CaptureFrame::openOnPicture(const QPixmap &picture, const QRect &desktop)
{
    m_freezer->setPicture(picture);
    qInfo() << "screen virtual geometry" << desktop << ", pixmap copy" << picture;
    setGeometry(desktop);
    if (m_freezer->noteDesktop(desktop) && !Globals::instance().isFrameSizeLocked()) {
        m_region.setRect(QRect());
        m_toolBars->sizeInput()->setEnteredSize(QSize(0, 0));
    }

    m_cursorPos = cursorPosition() - desktop.topLeft();
    m_currentPoint = m_cursorPos;
    updateCursor();
    update();
    resetControls();
    m_galleryStrip->opener()->hide();
    m_controls->widget()->show();
    m_galleryStrip->strip()->hide();
    setShortcutsEnabled(true);

    setFocus(Qt::OtherFocusReason);
    show();
    grabKeyboard();
    raise();
    activateWindow();

    updateSelectHints(true);
}

void CaptureFrame::updateSelectHints(bool atStart)
{
    const bool inside = m_mode == SelectArea && m_region.rect().isValid()
        && !m_freezer->isDesktopChanged() && m_region.rect().contains(m_cursorPos);
    const CaptureCaptions::SelectHint hint = m_captions->selectHint(inside, atStart);
    if (hint == CaptureCaptions::SelectHint::Hide)
        hideHint();
    else if (hint != CaptureCaptions::SelectHint::Keep)
        showHint(CaptureCaptions::selectHintText(hint, isVideo() || m_mode != SelectArea), 300, -1,
                 300, false);
}

void CaptureFrame::instantScreen()
{
    if (m_openedAs != NotOpen || m_freezer->isBusy())
        return;
    if (Globals::instance().hasFullScreenViewer() && m_captureKind == ScreenshotKind)
        return;
    Globals::instance().cacheManager()->uploadUnsent();
    start();
    updateControlsVisibility();
    loadFromWebGallery();
    m_openedAs = OpenedForScreenshot;
}

void CaptureFrame::instantRecord()
{
    if (m_openedAs == OpenedForScreenshot || m_freezer->isBusy())
        return;
    if (m_captureKind == VideoKind && m_mode == AreaChosen) {
        clickRecordStart();
        return;
    }
    if (Globals::instance().hasFullScreenViewer() && m_captureKind == ScreenshotKind)
        return;
    m_openedAs = OpenedForVideo;
    if (m_captureKind == ScreenshotKind) {
        emit m_recording->bar()->enableSelect(true);
        emit m_recording->bar()->updateInput();
        Globals::instance().startInputHelper();
        m_captureKind = VideoKind;
        if (Globals::instance().settings()->showLastSelectedArea())
            m_region.setRect(m_region.lastVideoArea());
        m_recording->setBarPlacedForMode(Closed);
        start();
        m_recording->setArmed(false);
        emit m_recording->bar()->changeButtons(true);
        if (m_region.rect().isValid())
            setMode(AreaChosen);
    } else if (m_mode == Recording) {
        onRecord();
    }
}

void CaptureFrame::onGestureComplete()
{
    if (m_mode == Recording)
        return;
    m_region.setRect(QRect());
    m_toolBars->sizeInput()->setEnteredSize(QSize(0, 0));
    m_captureKind = ScreenshotKind;
    start();
    setMode(SelectArea);
    UiohookWorker *hook = UiohookWorker::instance();
    hook->postMouseEvent(cursorPosition(), kHookMouseReleased, 1);
    QTimer::singleShot(0, hook,
                       [hook] { hook->postMouseEvent(cursorPosition(), kHookMousePressed, 1); });
}

void CaptureFrame::setMode(int mode)
{
    qDebug() << "CaptureFrame::setMode" << mode;
    if (mode != m_mode)
        m_recording->stopCountdownLook();
    if (m_mode == DragArea && mode != SelectArea)
        Globals::instance().setLastSelectedArea(m_region.rect(), isVideo());
    m_mode = mode;
    if (mode == Editing && m_toolBars->screenshotsBar()->isHidden())
        placeToolBars();
    m_toolBars->sizeInput()->setEnabled(mode != PickObjects);
    updateCursor();
    update();
    emit modeChanged();
}

void CaptureFrame::resetControls()
{
    setMode(SelectArea);
    updateControls();
    update();
}

void CaptureFrame::closeFrame()
{
    m_captureKind = ScreenshotKind;
    setMode(Closed);
    m_captions->stop();
    m_closeAllowed = true;
    reset();
    m_freezer->clearPicture();
    updateControls();
    setShortcutsEnabled(false);
    m_controls->recIndicator()->stop();
    m_controls->widget()->hide();
    m_recording->typedKeys()->hide();
    m_galleryStrip->strip()->hide();
    m_controls->cancelWidget()->hide();
    m_contextMenu->hide();
    // A button's hint goes with the window: a pointer still on the button
    // when it closed sends no leave, and the next window would show it.
    hideButtonHint();
    releaseKeyboard();
    close();
}

void CaptureFrame::closeAndReset()
{
    closeFrame();
    m_openedAs = NotOpen;
}

void CaptureFrame::stopRecording()
{
    if (m_mode == Recording)
        onRecord();
}

void CaptureFrame::closeEvent(QCloseEvent *event)
{
    if (m_closeAllowed) {
        event->accept();
        setShortcutsEnabled(false);
    } else {
        event->ignore();
    }
}

void CaptureFrame::onCancel()
{
    if (m_captureKind == VideoKind && !m_region.rect().isNull()) {
        Globals &hub = Globals::instance();
        if (m_toolBars->sizeInput()->isLocked()
            && m_toolBars->sizeInput()->enteredSize() != hub.lockedFrameSize())
            hub.setLockedFrameSize(m_toolBars->sizeInput()->enteredSize());
        hub.setLastSelectedArea(m_region.rect(), true);
    }
    closeAndReset();
}

void CaptureFrame::onKeyPressed(const QString &keySequence)
{
    if (m_mode == Recording)
        m_recording->showTypedKey(keySequence);
    if (!isVisible() || keySequence != QLatin1String("ESC"))
        return;
    // Escape closes an open microphone list first, not the window.
    if (m_recording && m_recording->bar()->closeMicrophoneList())
        return;
    if (m_mode == SelectArea)
        onCancel();
    else if (m_mode != Recording)
        onEsc();
}

void CaptureFrame::onGlobalKeyPressed(const QString &keySequence)
{
    if (m_mode == Recording && keySequence.compare(QLatin1String("Esc"), Qt::CaseInsensitive) == 0)
        onEsc();
    m_keys->onGlobalKeyPressed(keySequence);
}

bool CaptureFrame::event(QEvent *event)
{
    return (m_keys && m_keys->event(event)) || Drawer::event(event);
}

void CaptureFrame::setShortcutsEnabled(bool enabled)
{
    if (m_keys)
        m_keys->setShortcutsEnabled(enabled);
}

bool CaptureFrame::shortcutsEnabled() const
{
    return m_keys && m_keys->shortcutsEnabled();
}

void CaptureFrame::onGlobalEnter(const QString &keySequence)
{
    if (!isVisible() || m_mode != SelectArea || keySequence != QLatin1String("ENTER")
        || m_freezer->isDesktopChanged() || !m_region.rect().isValid())
        return;
    if (isVideo())
        onRecord();
    else
        changeModeAfterRegionSelection();
}

void CaptureFrame::changeModeAfterRegionSelection()
{
    const Settings *settings = Globals::instance().settings();
    if (settings->autoSelectPainterToolEnabled()) {
        setMode(Editing);
        setDrawingMode(DrawingMode(settings->autoSelectPainterTool()));
        m_region.setHandle(0);
    } else if (m_mode != SelectArea && m_mode != DragArea) {
        setMode(AreaChosen);
    } else {
        setMode(Editing);
        setDrawingMode(NoTool);
        m_region.setHandle(0);
    }
    updateControls();
    m_captions->countClickDrag();
    hideHint();
}

void CaptureFrame::showGalleryAfterScreenshot(int setting)
{
    CaptureOutputs::showGalleryAfterScreenshot(Globals::instance().settings(), setting);
}

// The mouse: its RegionMouse.

void CaptureFrame::checkMinimumSelection(const std::function<void()> &then)
{
    m_mouse->checkMinimumSelection(then);
}

// Painting and cursors: its CapturePainter over the selection look.

QRect CaptureFrame::toDevicePixels(const QWidget *widget, const QRect &r)
{
    return SelectionGeometry::toDevicePixels(r, widget->devicePixelRatioF());
}

QRect CaptureFrame::globalSelectionInDevicePixels() const
{
    return toDevicePixels(this, selection()).translated(mapToGlobal(QPoint(0, 0)));
}

QRect CaptureFrame::handleRect(const QPoint &centre, double scale)
{
    const QRect own = Drawer::handleRect(centre, scale);
    return m_painter ? m_painter->handleRect(own, centre, scale) : own;
}

void CaptureFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintFrame(&painter);
    event->accept();
    if (!isVideo() || m_mode == Recording)
        emit framePainted(m_region.rect());
}

QImage CaptureFrame::imageDisplay()
{
    qDebug() << "CaptureFrame::imageDisplay()" << size();
    return SelectionLook::frameImage(size(), [this](QPainter *painter) { paintFrame(painter); });
}

void CaptureFrame::updateCursor()
{
    if (m_painter)
        m_painter->updateCursor();
}

void CaptureFrame::createPaintedObject()
{
    if (m_drawingMode != PixelatorTool) {
        Drawer::createPaintedObject();
        return;
    }
    pushNewObject(std::make_shared<PixelatorRectangle>(
        &m_region.rect(), QRect(m_currentPoint, m_currentPoint),
        m_painter->pixelatorSource().toImage(), m_undoStack.index()));
}

// The window as its parts see it: the canvas's state and its own handling.

void CaptureFrame::grabObjectAt(const QPoint &p)
{
    m_pressPoint = p;
    m_currentPoint = p;
    grabObject(m_selectedObject);
}

// Recording: the panel does it; the window forwards and keeps its mask.

void CaptureFrame::createRecordingControls()
{
    m_recording
        = new CaptureRecordingPanel(this, this, this, m_run, m_controls, m_captions, m_toolBars);
    connect(m_recording, &CaptureRecordingPanel::recordRequested, this, &CaptureFrame::onRecord);
    connect(m_recording, &CaptureRecordingPanel::recordingStarted, this,
            &CaptureFrame::recordingStarted);
    connect(m_recording, &CaptureRecordingPanel::recordingStopped, this,
            &CaptureFrame::recordingStopped);
    RecordsButtonMenu *bar = m_recording->bar();
    connect(bar, &RecordsButtonMenu::showHint, this, &CaptureFrame::showButtonHint);
    connect(bar, &RecordsButtonMenu::hideHint, this, &CaptureFrame::hideButtonHint);
    connect(this, &CaptureFrame::framePainted, m_recording->recorder(),
            &NativeScreenRecorder::onFramePainted);
}

void CaptureFrame::applyRecordingMask()
{
    updateControlsGeometry();
    setMask(m_recording->recordingMask(outline(), m_controls->widget()));
}

void CaptureFrame::clickRecordStart()
{
    m_recording->bar()->clickStart();
}

void CaptureFrame::hideEvent(QHideEvent *event)
{
    Drawer::hideEvent(event);
    if (m_recording->takeReshow())
        show();
}

// The strip of recent screenshots.

void CaptureFrame::createGalleryStrip()
{
    m_galleryStrip = new CaptureGalleryStrip(this, [] { return cursorPosition(); });
    connect(m_galleryStrip, &CaptureGalleryStrip::opened, this, [this] {
        if (!isVideo() && m_mode == SelectArea && m_controls->cancelButton()->isVisible())
            m_controls->cancelButton()->hide();
        updateControlsGeometry();
    });
    connect(m_galleryStrip, &CaptureGalleryStrip::closed, this,
            &CaptureFrame::updateControlsGeometry);
    ScreenshotsView *view = m_galleryStrip->view();
    connect(view, &ScreenshotsView::cancel, this, [this] {
        onCancel();
        emit Globals::instance().settings()->screenshotsManagerHotKey()->activated();
    });
    connect(view, &ScreenshotsView::clickedIdx, this, &CaptureFrame::onRecentClicked);
    connect(Globals::instance().cacheManager(), &CacheManager::reloadWebGallery, this,
            &CaptureFrame::loadFromWebGallery);
}

void CaptureFrame::loadFromWebGallery()
{
    m_galleryStrip->view()->load();
}

QRect CaptureFrame::startScreenInWindow() const
{
    return screenGeometry(m_screen).translated(-virtualDesktopGeometry().topLeft());
}

void CaptureFrame::clearObjects()
{
    m_paintedObjects.clear();
    selectPaintedObject();
    hoverPaintedObject();
    m_undoStack.clear();
}

// The controls: the corner controls, the hint captions, the context menu and
// the screenshot tool bar, shown by mode and kind and placed beside the region.

void CaptureFrame::createControls()
{
    m_controls = new CaptureControls(this, [this] { return m_mode == Recording; });
    connect(m_controls, &CaptureControls::cancelClicked, this, &CaptureFrame::onCancel);
    connect(m_controls, &CaptureControls::left, this, &CaptureFrame::updateControlsGeometry);

    m_captions = new CaptureCaptions(this, [] { return screenAt(cursorPosition()); });
    m_tools = std::make_unique<CaptureToolChoice>(this, this, m_toolBars, m_captions);

    createGalleryStrip();

    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::colorSelected, this,
            &CaptureFrame::onColorSelected);
    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::changeToColorMode, this,
            &CaptureFrame::onColor);
    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::modeSelected, this,
            &CaptureFrame::onToolBarMode);
    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::showHint, this,
            &CaptureFrame::showButtonHint);
    connect(m_toolBars->screenshotsBar(), &ScreenshotsButtonMenu::hideHint, this,
            &CaptureFrame::hideButtonHint);
    connect(this, &Drawer::drawingModeChanged, this, &CaptureFrame::updateButtonStates);
    toggleButtonsVisibility(true);
}

void CaptureFrame::buildContextMenu()
{
    m_contextMenu = new CaptureContextMenu(this);
    connect(m_contextMenu, &CaptureContextMenu::saveChosen, this, &CaptureFrame::onScreenshotSave);
    connect(m_contextMenu, &CaptureContextMenu::copyChosen, this,
            &CaptureFrame::onScreenshotToBuffer);
    connect(m_contextMenu, &CaptureContextMenu::shareChosen, m_outputs,
            &CaptureOutputs::shareScreenshot);
    connect(m_contextMenu, &CaptureContextMenu::toolChosen, this, [this](int tool) {
        toggleButtonsColorState(false);
        selectTool(tool, true);
    });
    connect(m_contextMenu, &CaptureContextMenu::cancelChosen, this,
            [this] { m_controls->cancelButton()->click(); });
}

void CaptureFrame::showContextMenu(const QPoint &globalPos)
{
    if (m_drawingMode != NoTool || m_mode == SelectArea || m_selectedObject || isVideo()) {
        m_contextMenu->hide();
        return;
    }
    m_contextMenu->popup(globalPos);
}

void CaptureFrame::updateControls()
{
    updateControlsVisibility();
    updateControlsGeometry();
    update();
}

void CaptureFrame::updateControlsVisibility()
{
    using Shown = CaptureControls::Shown;
    m_controls->showFor(m_mode == Recording        ? Shown::Recording
                            : isVideo()            ? Shown::Video
                            : m_mode == SelectArea ? Shown::ScreenshotSelecting
                                                   : Shown::Screenshot);
    m_galleryStrip->opener()->setVisible(Globals::instance().cacheManager()->size() >= 1
                                         && !isVideo() && m_mode == SelectArea);
}

void CaptureFrame::onScreensChanged()
{
    m_controls->refreshWorkArea();
    m_run->dropRecordArea();
}

void CaptureFrame::updateControlsGeometry()
{
    if (!m_screen)
        m_screen = primaryScreen();
    m_galleryStrip->place(
        m_controls->placeOn(m_screen, Globals::instance().settings()->recordingControlsPosition(),
                            m_mode == Recording || isVideo(), isVideo()));
}

void CaptureFrame::placeToolBars()
{
    const QRect r = m_region.rect();
    if (isVideo()) {
        m_toolBars->screenshotsBar()->hide();
        m_recording->placeRecordingBar();
        m_toolBars->placeButtonHint(r, m_recording->bar()->size());
        return;
    }
    m_toolBars->placeScreenshotsBar(r, m_mode == SelectArea,
                                    m_mode != SelectArea && m_mode != DragArea && r.isValid()
                                        && !r.isNull());
    m_toolBars->placeButtonHint(r, m_toolBars->screenshotsBar()->size());
}

void CaptureFrame::showButtonHint(const QString &hint)
{
    m_toolBars->showButtonHint(hint);
    placeToolBars();
}

void CaptureFrame::onToolBarMode(int i)
{
    if (m_tools->selectBarTool(i))
        return;
    switch (i) {
    case ScreenshotsButtonMenu::SaveIndex:
        onScreenshotSave();
        break;
    case ScreenshotsButtonMenu::CopyIndex:
        onScreenshotToBuffer();
        break;
    case ScreenshotsButtonMenu::ShareIndex:
        m_outputs->shareScreenshot();
        break;
    case ScreenshotsButtonMenu::UndoIndex:
        m_undoStack.undo();
        update();
        break;
    case ScreenshotsButtonMenu::CloseIndex:
        m_controls->cancelButton()->click();
        break;
    default:
        break;
    }
}
