#include "globals.h"

#include "platform/hotpath.h"

#include "api/accesstokenstore.h"
#include "api/putsettingsapi.h"
#include "api/socketio.h"
#include "comments/baseeditor.h"
#include "core/globalactions.h"
#include "core/globals_tables.h"
#include "core/helperinputgates.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/sqlitefile.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/entitycollectionwithall.h"
#include "entities/imagedownloader.h"
#include "entities/project.h"
#include "entities/requests/serviceusercalls.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "gallery/cachemanager.h"
#include "mainwindow/mainwindow.h"
#include "platform/iconfont/iconfontkit.h"
#include "settings/updatecontroller.h"
#include "tasks/hintwidget.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>

namespace {

const QString kRestartKey = QStringLiteral("isRestart");

} // namespace

TAVO_HOT_PATH Globals &Globals::instance()
{
    static Globals globals;
    return globals;
}

Globals::Globals()
    : m_tables(std::make_unique<ProcessTables>())
    , m_updateController(std::make_unique<UpdateController>())
    , m_helperGates(std::make_shared<HelperInputGates>())
{ }

Globals::~Globals()
{
    // Destroyed after main() has returned and after the application object
    // is gone. Owned objects go first, in a fixed order; the destroying flag
    // keeps destruction handlers from re-creating what is being torn down.
    // The members follow in reverse order of declaration (the owned update
    // controller, then the application event filter, come last).
    m_destroying = true;
    // No thumbnail job runs while the objects it may reach go.
    m_tables->thumbnailRenderer.waitForDone();
    // Holds request objects: gone before the session they speak for.
    delete m_cacheManager;
    m_cacheManager = nullptr;
    delete m_settings; // saves the settings, unless uninstalling
    m_settings = nullptr;
    delete m_tickets;
    m_tickets = nullptr;
    delete m_projects;
    m_projects = nullptr;
    delete m_companies;
    m_companies = nullptr;
    delete m_actions;
    m_actions = nullptr;
    delete m_options;
    m_options = nullptr;
    // Users whose avatars are still being downloaded may outlive the image
    // downloader: its waiting callbacks hold guarded pointers to them, and a
    // user being destroyed does not reach the downloader.
    delete m_imageDownloader;
    m_imageDownloader = nullptr;
    delete m_usersCache;
    m_usersCache = nullptr;
}

// --- Shared objects ------------------------------------------------------

Settings *Globals::settings()
{
    if (!m_settings) {
        m_settings = new Settings(SettingsDefaults {px10, px80});
        m_settings->setUploaderFactory([](Settings *settings) {
            return std::unique_ptr<SettingsUploader>(new PutSettingsAPI(settings, settings));
        });
    }
    return m_settings;
}

UsersCache *Globals::usersCache()
{
    if (!m_usersCache)
        m_usersCache = new UsersCache(this);
    return m_usersCache;
}

const UserCalls &Globals::userCalls()
{
    static const ServiceUserCalls calls;
    return calls;
}

CacheManager *Globals::cacheManager()
{
    if (!m_cacheManager) {
        ImagesProp::registerType();
        m_cacheManager = new CacheManager(this);
    }
    return m_cacheManager;
}

GlobalActions *Globals::actions()
{
    if (!m_actions)
        m_actions = new GlobalActions;
    return m_actions;
}

void Globals::setStartStopActionEnabled(bool enabled)
{
    actions()->startStopAction()->setEnabled(enabled);
}

void Globals::updateFloatingPanel()
{
    if (auto *window = qobject_cast<MainWindow *>(m_mainWindow.data()))
        window->hideTimerFloatingPanel();
}

Options *Globals::options()
{
    if (!m_options) {
        auto *user = new User;
        m_options = new Options(user);
        user->setParent(m_options);
        connect(m_options, &Options::userReplyReceived, user, &User::fromJson);
    }
    return m_options;
}

void Globals::loadStoredToken()
{
    options()->accessToken() = loadAccessToken();
}

ImageDownloader *Globals::imageDownloader()
{
    if (!m_imageDownloader)
        m_imageDownloader = new ImageDownloader;
    return m_imageDownloader;
}

EntityCollection *Globals::companies()
{
    if (!m_companies)
        m_companies = new EntityCollection(newCompany);
    return m_companies;
}

Company *Globals::companyById(int id)
{
    return qobject_cast<Company *>(companies()->entityById(id));
}

Company *Globals::currentCompany()
{
    if (!m_options)
        return nullptr;
    const int id = m_options->currentUser().idCompany();
    // Without a signed-in user there is no company, not even one whose id is
    // missing too.
    if (id == -1)
        return nullptr;
    return companyById(id);
}

EntityCollection *Globals::projects()
{
    if (!m_projects) {
        // Row 0 is the "All projects" entry from the start.
        auto *projects = new EntityCollectionWithAll(newProject);
        projects->appendAllEntry();
        m_projects = projects;
    }
    return m_projects;
}

Project *Globals::projectById(int id)
{
    return qobject_cast<Project *>(projects()->entityById(id));
}

Project *Globals::projectAt(int index)
{
    return qobject_cast<Project *>(projects()->entityAt(index));
}

EntityCollection *Globals::tickets()
{
    if (!m_tickets)
        m_tickets = new EntityCollection(newTicket);
    return m_tickets;
}

Ticket *Globals::ticketById(int id)
{
    return qobject_cast<Ticket *>(tickets()->entityById(id));
}

Ticket *Globals::ticketAt(int index)
{
    return qobject_cast<Ticket *>(tickets()->entityAt(index));
}

// --- Static values -------------------------------------------------------

const QString &Globals::appVersion()
{
    static const QString version = QStringLiteral(TAVO_VERSION);
    return version;
}

const QVersionNumber &Globals::appVersionNumber()
{
    static const QVersionNumber number = QVersionNumber::fromString(appVersion());
    return number;
}

const QString &Globals::osName()
{
    static const QString name = QSysInfo::prettyProductName().simplified();
    return name;
}

const QString &Globals::versionWithOs()
{
    static const QString text = (appVersion() + QLatin1Char(' ') + osName()).simplified();
    return text;
}

const QString &Globals::exifSoftware()
{
    static const QString text = QStringLiteral("Tavo %1").arg(versionWithOs());
    return text;
}

const QString &Globals::appTitle()
{
    static const QString title = (QStringLiteral("Tavo ") + appVersion()).simplified();
    return title;
}

// --- Flags and small values ----------------------------------------------

void Globals::setTracking(bool on)
{
    m_tracking = on;
    KeyMouseEventsTracker::instance()->resetTotals();
}

void Globals::setMouseEffects(bool clickRipple, bool cursorJump)
{
    m_clickRipple = clickRipple;
    m_cursorJump = cursorJump;
}

QRect Globals::lastSelectedArea(bool video) const
{
    return video ? m_lastVideoArea : m_lastScreenshotArea;
}

void Globals::setLastSelectedArea(const QRect &area, bool video)
{
    (video ? m_lastVideoArea : m_lastScreenshotArea) = area;
}

// --- Registered widgets --------------------------------------------------

QWidget *Globals::mainWindow() const
{
    return m_mainWindow;
}

void Globals::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
}

SocketIO *Globals::socketIO() const
{
    return m_socketIO;
}

void Globals::setSocketIO(SocketIO *socket)
{
    m_socketIO = socket;
}

QWidget *Globals::commentsControlBar() const
{
    return m_commentsControlBar;
}

void Globals::setCommentsControlBar(QWidget *widget)
{
    m_commentsControlBar = widget;
}

QWidget *Globals::controlBar() const
{
    return m_controlBar;
}

void Globals::setControlBar(QWidget *widget)
{
    m_controlBar = widget;
}

QWidget *Globals::ticketCreator() const
{
    return m_ticketCreator;
}

void Globals::setTicketCreator(QWidget *widget)
{
    m_ticketCreator = widget;
}

BaseEditor *Globals::commentEditor() const
{
    return m_commentEditor;
}

QWidget *Globals::commentEditorWidget() const
{
    return m_commentEditor;
}

void Globals::setCommentEditor(BaseEditor *editor)
{
    m_commentEditor = editor;
}

HintWidget *Globals::hintWidget() const
{
    return m_hintWidget;
}

void Globals::setHintWidget(HintWidget *widget)
{
    m_hintWidget = widget;
}

// --- Runtime settings database -------------------------------------------

QString Globals::runtimeDbPath()
{
    return QStringLiteral("%1/runtime.db")
        .arg(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

bool Globals::initRuntimeDb()
{
    // Closed with the application object at the latest, while Qt SQL is
    // still complete.
    if (!m_runtimeDbClosesAtExit && QCoreApplication::instance()) {
        qAddPostRoutine([] { Globals::instance().m_runtimeDb.close(); });
        m_runtimeDbClosesAtExit = true;
    }
    // The process's first store, opened before any other.
    growSqlitePageCachesOnDemand();
    return m_runtimeDb.open(runtimeDbPath());
}

void Globals::closeRuntimeDb()
{
    qDebug() << "Globals::closing runtime db...";
    m_runtimeDb.close();
}

void Globals::setRuntimeValue(const QString &name, const QVariant &value)
{
    m_runtimeDb.setValue(name, value);
}

QVariant Globals::runtimeValue(const QString &name) const
{
    return m_runtimeDb.value(name);
}

void Globals::setRestart(bool restart)
{
    setRuntimeValue(kRestartKey, restart);
}

bool Globals::isRestart() const
{
    const QVariant value = runtimeValue(kRestartKey);
    return value.type() == QVariant::Bool && value.toBool();
}

IconFontKit *Globals::awesome()
{
    if (!m_awesome) {
        m_awesome = new IconFontKit(QCoreApplication::instance());
        m_awesome->initFontAwesome();
    }
    return m_awesome;
}
