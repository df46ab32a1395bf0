#include "keymouseeventstracker.h"

#include "platform/hotpath.h"

#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/inputhelperbinding.h"
#include "core/monotonicclock.h"
#include "tracking/applicationscreens.h"
#include "tracking/uiohookworker.h"

#include <QDebug>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace {

const double kSqrt2 = std::sqrt(2.0);
constexpr double kFallbackDotsPerInch = 96.0;
constexpr double kMillimetresPerInch = 25.4;

// Pixels per millimetre of a screen, or 0 when its geometry or physical size
// cannot give one.
double density(const QRect &geometry, const QSizeF &millimetres)
{
    if (!geometry.isValid() || !(millimetres.width() > 0) || !(millimetres.height() > 0))
        return 0;
    const double value
        = 0.5 * (geometry.width() / millimetres.width() + geometry.height() / millimetres.height());
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

KeyMouseEventsTracker *KeyMouseEventsTracker::instance()
{
    static KeyMouseEventsTracker tracker;
    return &tracker;
}

KeyMouseEventsTracker::KeyMouseEventsTracker()
    : m_hookThread(new QThread)
    , m_screens(std::make_unique<ApplicationScreens>())
{
    m_hookThread->setObjectName(QStringLiteral("hook"));
    UiohookWorker *worker = UiohookWorker::instance();
    worker->setEventSink(&m_hookCounts);
    connect(m_hookThread, &QThread::started, worker, &UiohookWorker::process);
    connectWorker();
    worker->moveToThread(m_hookThread);
    connect(this, &KeyMouseEventsTracker::keyPressed, this, &GlobalHotKey::dispatchKeyPress);
    connectInputHelper();
    resetTotals();
}

KeyMouseEventsTracker::~KeyMouseEventsTracker()
{
    stopUiohookWorker();
    if (m_hookThread->isRunning()) {
        qWarning() << "KeyMouseEventsTracker: the hook thread is still running at exit";
        return; // left to the end of the process
    }
    delete m_hookThread;
}

void KeyMouseEventsTracker::connectWorker()
{
    UiohookWorker *worker = UiohookWorker::instance();
    connect(worker, &UiohookWorker::started, this, &KeyMouseEventsTracker::onWorkerStarted);
    connect(worker, &UiohookWorker::startFailed, this, &KeyMouseEventsTracker::onWorkerStartFailed);
    connect(worker, &UiohookWorker::keyPressed, this, &KeyMouseEventsTracker::onKeyPressed);
    connect(worker, &UiohookWorker::keyTyped, this, &KeyMouseEventsTracker::keyTyped);
    connect(worker, &UiohookWorker::keyReleased, this, &KeyMouseEventsTracker::onKeyReleased);
    connect(worker, &UiohookWorker::mousePressed, this,
            [this](const QPoint &, int clicks, uint16_t button) {
                emit mousePressed(m_screens->cursorPos(), clicks, button);
            });
    connect(worker, &UiohookWorker::mouseReleased, this, &KeyMouseEventsTracker::onMouseReleased);
    connect(worker, &UiohookWorker::mouseMoved, this, &KeyMouseEventsTracker::onMouseMoved);
    connect(worker, &UiohookWorker::mouseMovesFolded, this,
            [this](const QPoint &first, const QPoint &last, double travel, int) {
                onMouseMovesFolded(first, last, travel);
            });
    connect(worker, &UiohookWorker::mouseWheel, this, &KeyMouseEventsTracker::onMouseWheel);
    connect(worker, &UiohookWorker::keyboardLayoutChanged, this,
            &KeyMouseEventsTracker::onKeyboardLanguageChanged);
}

// On Wayland sessions the input helper's records go through the same
// handlers as the hook's events, here on the GUI thread.
void KeyMouseEventsTracker::connectInputHelper()
{
    const auto attach = [this](InputHelperBinding *binding) {
        connect(binding, &InputHelperBinding::keyRecord, this,
                [](const InputEventRecord::Body &body) {
                    InputEventRecord::Body record = body;
                    UiohookWorker::instance()->dispatchKeyEvent(&record);
                });
        connect(binding, &InputHelperBinding::mouseRecord, this,
                [](const InputEventRecord::Body &body) {
                    InputEventRecord::Body record = body;
                    UiohookWorker::instance()->dispatchMouseEvent(&record);
                });
    };
    Globals &hub = Globals::instance();
    if (hub.inputHelper())
        attach(hub.inputHelper());
    connect(&hub, &Globals::inputHelperCreated, this, attach);
}

void KeyMouseEventsTracker::setScreens(std::unique_ptr<ActivityScreens> screens)
{
    if (screens)
        m_screens = std::move(screens);
}

// --- Hook control ------------------------------------------------------------

void KeyMouseEventsTracker::start()
{
    if (m_hookThread->isRunning())
        return;
    resetCounts();
    UiohookWorker::instance()->prepareStart();
    m_hookThread->start(QThread::InheritPriority);
}

void KeyMouseEventsTracker::stopUiohookWorker()
{
    if (!m_hookThread->isRunning())
        return;
    qInfo() << "KeyMouseEventsTracker::stopUiohookWorker() stopping hooks";
    stopHookThread();
}

void KeyMouseEventsTracker::stopHookThread()
{
    if (!m_hookThread->isRunning())
        return;
    UiohookWorker::instance()->hookStop();
    m_hookThread->quit();
    if (!m_hookThread->wait(kThreadWaitMs))
        qWarning() << "KeyMouseEventsTracker: the hook thread did not end within" << kThreadWaitMs
                   << "ms";
}

void KeyMouseEventsTracker::onWorkerStarted()
{
    if (m_pendingRestarts > 0)
        --m_pendingRestarts;
    if (m_pendingRestarts != 0) {
        stopUiohookWorker();
        start();
    }
}

void KeyMouseEventsTracker::onWorkerStartFailed(int status)
{
    stopHookThread();
    emit startFailed(status);
}

void KeyMouseEventsTracker::onKeyboardLanguageChanged()
{
    ++m_pendingRestarts;
    stopUiohookWorker();
    start();
}

// --- Per-second counts -------------------------------------------------------

int KeyMouseEventsTracker::keyCount() const
{
    std::lock_guard<std::mutex> lock(m_keyCountLock);
    return m_keyCount;
}

int KeyMouseEventsTracker::mouseCount() const
{
    std::lock_guard<std::mutex> lock(m_mouseCountLock);
    return m_mouseCount;
}

// The tick's reset, once a second while a timer runs, also takes the
// hook's moves that wait for their batch: a minute's travel totals then hold
// its every move, and the moves need no wake-up of the GUI thread of their
// own.
void KeyMouseEventsTracker::resetCounts()
{
    UiohookWorker::instance()->deliverPendingMoves();
    {
        std::lock_guard<std::mutex> lock(m_keyCountLock);
        m_keyCount = 0;
    }
    std::lock_guard<std::mutex> lock(m_mouseCountLock);
    m_mouseCount = 0;
}

TAVO_HOT_PATH void KeyMouseEventsTracker::incrementKeyCount(int events)
{
    std::lock_guard<std::mutex> lock(m_keyCountLock);
    m_keyCount += events;
    restartLastInput();
}

TAVO_HOT_PATH void KeyMouseEventsTracker::incrementMouseCount(int events)
{
    std::lock_guard<std::mutex> lock(m_mouseCountLock);
    m_mouseCount += events;
    restartLastInput();
}

TAVO_HOT_PATH void KeyMouseEventsTracker::HookCounts::incrementKeyCount(int events)
{
    m_tracker.incrementKeyCount(events);
}

TAVO_HOT_PATH void KeyMouseEventsTracker::HookCounts::incrementMouseCount(int events)
{
    m_tracker.incrementMouseCount(events);
}

TAVO_HOT_PATH void KeyMouseEventsTracker::restartLastInput()
{
    m_lastInputMs.store(monotonicMs(), std::memory_order_relaxed);
}

bool KeyMouseEventsTracker::isMainWindowInUse() const
{
    const QWidget *window = Globals::instance().mainWindow();
    if (!window || !window->isVisible() || !window->isActiveWindow())
        return false;
    const qint64 last = m_lastInputMs.load(std::memory_order_relaxed);
    return last >= 0 && monotonicMs() - last < kInUseMs;
}

// --- Activity-minute totals --------------------------------------------------

int KeyMouseEventsTracker::mouseCursorDistance() const
{
    return int(m_cursorMillimetres);
}

int KeyMouseEventsTracker::mouseWheelDistance() const
{
    return int(m_wheelMillimetres);
}

int KeyMouseEventsTracker::mouseCursorDistanceNorm() const
{
    return int(100.0 * m_cursorDiagonals);
}

int KeyMouseEventsTracker::mouseWheelDistanceNorm() const
{
    return int(m_wheelSteps);
}

void KeyMouseEventsTracker::resetTotals()
{
    m_keystrokes = 0;
    m_clicks = 0;
    m_cursorMillimetres = 0;
    m_wheelMillimetres = 0;
    m_cursorDiagonals = 0;
    m_wheelSteps = 0;
    m_firstMove = true;
}

// --- Handlers of the worker's events ----------------------------------------

void KeyMouseEventsTracker::onKeyPressed(qint8 mask, const QString &key)
{
    emit keyPressed(keySequenceText(mask, key));
}

void KeyMouseEventsTracker::onKeyReleased(const QString &key)
{
    if (Globals::instance().isTracking())
        ++m_keystrokes;
    emit keyReleased(key);
}

void KeyMouseEventsTracker::onMouseReleased(const QPoint &, uint16_t button)
{
    const QPoint pos = m_screens->cursorPos();
    if (Globals::instance().isTracking())
        ++m_clicks;
    emit mouseReleased(pos, button);
}

QPoint KeyMouseEventsTracker::toGlobal(const QPoint &hookPos) const
{
    const QRect primary = m_screens->primaryGeometry();
    return primary.isNull() ? hookPos : hookPos + primary.topLeft();
}

int KeyMouseEventsTracker::squareSide(const QRect &screen)
{
    return qMin(screen.width(), screen.height());
}

// Travel is measured between raw hook positions; the screen tests use the
// global position. The first move after resetTotals() only sets the
// reference.
void KeyMouseEventsTracker::onMouseMoved(const QPoint &hookPos)
{
    onMouseMovesFolded(hookPos, hookPos, 0);
}

// Folded moves count as one step from the previous position to the first
// and then their own travel, on the screen of the last one.
void KeyMouseEventsTracker::onMouseMovesFolded(const QPoint &first, const QPoint &last,
                                               double travel)
{
    const QPoint global = toGlobal(last);
    m_lastMoveGlobal = global;
    m_moveSeen = true;
    if (m_firstMove) {
        m_firstMove = false;
        m_previousHookPosition = first;
    }
    const QRect screen = Globals::instance().isTracking() ? m_screens->geometryAt(global) : QRect();
    if (screen.isValid()) {
        const int dx = first.x() - m_previousHookPosition.x();
        const int dy = first.y() - m_previousHookPosition.y();
        const double squared = double(dx) * dx + double(dy) * dy;
        const double d = (squared > 0 ? std::sqrt(squared) : 0.0) + travel;
        if (d > 0) {
            const double ppm = pixelsPerMillimetre();
            const int side = squareSide(screen);
            m_cursorMillimetres += d / ppm;
            m_cursorDiagonals += d / (kSqrt2 * side);
            if (Globals::instance().verboseMouseTracking())
                logCursorTravel(global, last, last.x() - m_previousHookPosition.x(),
                                last.y() - m_previousHookPosition.y(), d, ppm, side);
        }
    }
    m_previousHookPosition = last;
    emit mouseMoved(global);
}

void KeyMouseEventsTracker::logCursorTravel(const QPoint &global, const QPoint &hookPos, int dx,
                                            int dy, double d, double ppm, int side) const
{
    const double diagonal = kSqrt2 * side;
    qInfo() << "cursor @" << global << "(" << hookPos << ")"
            << "moved" << dx << dy << "=" << d << "px =" << d / ppm << "mm with dpmm" << ppm
            << "total" << m_cursorMillimetres << "mm"
            << "biggest square side" << side << "diagonal" << diagonal << "norm" << d / diagonal
            << "total norm" << m_cursorDiagonals;
}

void KeyMouseEventsTracker::onMouseWheel(const QPoint &hookPos, bool isBlock, int direction,
                                         int roll)
{
    const QPoint global = toGlobal(hookPos);
    if (!Globals::instance().isTracking())
        return;
    const QRect screen = m_screens->geometryAt(global);
    if (!screen.isValid())
        return;
    if (isBlock && !m_blockScrollWarned) {
        qWarning() << "[ WARNING ] block scrolling not fully supported, can give bad results";
        m_blockScrollWarned = true;
    }
    const double ppm = pixelsPerMillimetre();
    const double millimetres = std::abs(roll) / ppm;
    m_wheelMillimetres += millimetres;
    m_wheelSteps += 1.0;
    if (Globals::instance().verboseMouseTracking()) {
        const int side = squareSide(screen);
        qInfo() << "cursor @" << global << "scrolled" << direction << ":" << roll
                << "px =" << millimetres << "mm with dpmm" << ppm << "total" << m_wheelMillimetres
                << "mm"
                << "biggest square side" << side << "diagonal" << kSqrt2 * side << "norm" << 1
                << "total norm" << m_wheelSteps;
    }
}

// --- Static helpers ----------------------------------------------------------

QString KeyMouseEventsTracker::keySequenceText(qint8 mask, const QString &key)
{
    return UiohookWorker::hotKeyText(mask, key);
}

double KeyMouseEventsTracker::pixelsPerMillimetre()
{
    const KeyMouseEventsTracker *tracker = instance();
    const ActivityScreens &screens = *tracker->m_screens;
    const QPoint cursor = tracker->m_moveSeen ? tracker->m_lastMoveGlobal : screens.cursorPos();
    double value = density(screens.geometryAt(cursor), screens.physicalSizeAt(cursor));
    if (value == 0)
        value = density(screens.primaryGeometry(), screens.primaryPhysicalSize());
    return value > 0 ? value : kFallbackDotsPerInch / kMillimetresPerInch;
}
