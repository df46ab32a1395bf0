#include "globalactions.h"

#include <QAction>
#include <QObject>

namespace {

// The start/stop action's first text, shown untranslated like the other
// start/stop texts of the program.
const char *const kStartTrackingText = "Start tracking";

} // namespace

GlobalActions::GlobalActions()
    : m_showMainWindow(new QAction(QObject::tr("Show main window")))
    , m_showSettings(new QAction(QObject::tr("Show settings window")))
    , m_startStop(new QAction(QString::fromLatin1(kStartTrackingText)))
    , m_screenshot(new QAction(QObject::tr("Make screenshot %1")))
    , m_captureVideo(new QAction(QObject::tr("Capture video %1")))
    , m_saveLastRecording(new QAction(QObject::tr("Save last screen recording")))
    , m_continuousRecording(new QAction(QObject::tr("Start continuous recording")))
    , m_quit(new QAction(QObject::tr("&Quit")))
    , m_logout(new QAction(QObject::tr("Logout")))
    , m_separator(new QAction)
{
    setScreenshotShortcutText(QString());
    setCaptureVideoShortcutText(QString());
    m_separator->setSeparator(true);
}

GlobalActions::~GlobalActions()
{
    for (QAction *action :
         {m_showMainWindow, m_showSettings, m_startStop, m_screenshot, m_captureVideo,
          m_saveLastRecording, m_continuousRecording, m_quit, m_logout, m_separator})
        delete action;
}

void GlobalActions::setStartStopShortcutText(const QString &text)
{
    m_startStop->setText(QObject::tr("Start/Stop %1").arg(text));
}

void GlobalActions::setScreenshotShortcutText(const QString &text)
{
    m_screenshot->setText(QObject::tr("Make screenshot %1").arg(text));
}

void GlobalActions::setCaptureVideoShortcutText(const QString &text)
{
    m_captureVideo->setText(QObject::tr("Capture video %1").arg(text));
}

void GlobalActions::setShowMainWindowShortcutText(const QString &text)
{
    m_showMainWindow->setText(QObject::tr("Show main window %1").arg(text));
}
