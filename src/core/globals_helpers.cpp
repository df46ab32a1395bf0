// The hub's input-helper binding, capture hints, comment links and last
// folder: thin doors onto the classes that do the work.
#include "globals.h"

#include "platform/hotpath.h"

#include "core/capturehints.h"
#include "core/helperinputgates.h"
#include "core/inputhelperbinding.h"
#include "platform/pipewire/waylandcapture.h"
#include "recording/continuosrecorder.h"
#include "tracking/uiohookworker.h"
#include "widgets/eventfilters.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QWidget>

WaylandSession Globals::waylandSession()
{
    return {[] { return Globals::instance().isGnome(); },
            [] {
                return Globals::instance().isTracking();
            }};
}

WaylandCapture *Globals::waylandCapture(int fps)
{
    if (!m_waylandCapture) {
        m_waylandCapture = new WaylandCapture(fps, waylandSession(), mainWindow());
        connect(m_waylandCapture, &QObject::destroyed, this, [this] {
            qDebug() << "WaylandCapture::destroyed";
            emit pipewireClosed();
        });
    }
    return m_waylandCapture;
}

ContinuosRecorder *Globals::continuousRecorder()
{
    if (!m_continuousRecorder)
        m_continuousRecorder = new ContinuosRecorder;
    return m_continuousRecorder;
}

void Globals::deleteContinuousRecorder()
{
    if (m_continuousRecorder)
        m_continuousRecorder->deleteLater();
}

void Globals::watchDesktopWindow()
{
    if (m_watchingDesktopWindow)
        return;
    QWidget *desktop = QApplication::desktop();
    if (!desktop)
        return;
    m_watchingDesktopWindow = true;
    // 203: the window id changed.
    desktop->installEventFilter(
        new EventFilter(this, QEvent::WinIdChange, [this, desktop](QEvent *) {
            m_desktopWinId = quintptr(desktop->winId());
            return false;
        }));
    m_desktopWinId = quintptr(desktop->winId());
}

void Globals::startInputHelper()
{
    if (!isWayland())
        return;
    if (!m_inputHelper) {
        m_inputHelper = new InputHelperBinding(this, m_helperGates);
        // While the helper is the live source of pointer events, the cursor
        // position is the last one it reported.
        setHelperCursorSource([]() -> std::optional<QPoint> {
            if (!helperMouseGate(0, 2))
                return std::nullopt;
            return UiohookWorker::instance()->lastMousePos();
        });
        // No root keyboard reader outlives the session or the program.
        connect(this, &Globals::ipcSendQuitChat, m_inputHelper, &InputHelperBinding::stop);
        if (QCoreApplication::instance())
            connect(qApp, &QCoreApplication::aboutToQuit, m_inputHelper, &InputHelperBinding::stop);
        emit inputHelperCreated(m_inputHelper);
    }
    m_inputHelper->start();
}

void Globals::stopInputHelper()
{
    if (m_inputHelper)
        m_inputHelper->stop();
}

void Globals::ignoreHelperInput()
{
    instance().m_helperGates->ignoreHelperInput();
}

bool Globals::isHelperInputIgnored()
{
    return instance().m_helperGates->isHelperInputIgnored();
}

TAVO_HOT_PATH bool Globals::helperMouseGate(quint64 time, int mode)
{
    return instance().m_helperGates->helperMouseGate(time, mode);
}

void Globals::setHelperCursorSource(HelperCursorSource source)
{
    m_helperCursorSource = std::move(source);
}

std::optional<QPoint> Globals::helperCursorPosition() const
{
    return m_helperCursorSource ? m_helperCursorSource() : std::nullopt;
}

const QStringList &Globals::captureHints()
{
    return CaptureHints::captureHints();
}

QString Globals::randomCaptureHint()
{
    return CaptureHints::randomCaptureHint();
}

bool Globals::hintsEnabled(int mode)
{
    return instance().m_captureHints.hintsEnabled(mode);
}

QString Globals::nextHintForTool(int toolCode)
{
    return instance().m_captureHints.nextHintForTool(toolCode);
}

QString Globals::pickHint(const QList<int> &allowed)
{
    return instance().m_captureHints.pickHint(allowed);
}

void Globals::parseHtmlLinks(const QString &itemId, const QString &html)
{
    m_htmlLinkCache.insert(itemId, splitHtmlLinks(html));
}

QUrl Globals::lastFolder()
{
    return m_lastFolder.read();
}

void Globals::setLastFolder(const QUrl &url)
{
    m_lastFolder.write(url);
}
