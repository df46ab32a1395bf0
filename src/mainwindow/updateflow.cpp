#include "mainwindow/updateflow.h"

#include "core/globals.h"
#include "settings/updatecontroller.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kUpdateCheckIntervalMs = 600000;
const QString kForceHiddenStart = QStringLiteral("forceHiddenStart");

// Closes the darkened overlay on a release of the left button over it.
class CloseOnLeftRelease : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            static_cast<QWidget *>(watched)->close();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

UpdateFlow::UpdateFlow(Window window, UpdateController *controller)
    : QObject(window.window)
    , m_window(std::move(window))
    , m_controller(controller)
{
    connect(controller, &UpdateController::updateFound, this, &UpdateFlow::onUpdateFound);
    connect(controller, &UpdateController::updateNotFound, this, &UpdateFlow::onUpdateNotFound);
    connect(m_window.notice, &ClickableLabel::clicked, this, &UpdateFlow::beginUpdate);

    // The first check is start-up's; this one repeats it.
    m_checkTimer = new QTimer(m_window.window);
    m_checkTimer->setObjectName(QStringLiteral("updateCheckTimer"));
    m_checkTimer->setTimerType(Qt::VeryCoarseTimer);
    m_checkTimer->setInterval(kUpdateCheckIntervalMs);
    connect(m_checkTimer, &QTimer::timeout, this, &UpdateFlow::checkUpdate);
    m_checkTimer->start();
}

void UpdateFlow::checkUpdate()
{
    m_updateAvailable = false;
    m_controller->checkUpdate();
}

void UpdateFlow::onUpdateFound(const QVersionNumber &version)
{
    m_updateAvailable = true;
    m_offeredVersion = version;
    qDebug() << "update found" << version;
    if (canAutoUpdate())
        beginUpdate();
    else
        showNotice();
    emit versionFound(version);
}

void UpdateFlow::onUpdateNotFound()
{
    m_offeredVersion = QVersionNumber();
    setNoticeText(QString());
}

bool UpdateFlow::canAutoUpdate() const
{
    const bool visible = m_window.window->isVisible();
    const bool running = m_window.timerRunning();
    const bool failed = UpdateController::updateFailedFor(m_offeredVersion);
    const bool can = !visible && !running && !failed;
    qDebug().noquote()
        << QStringLiteral("MainWindow is %1, timer is %2, autoupdate %3, %4")
               .arg(visible ? QStringLiteral("visible") : QStringLiteral("hidden"),
                    running ? QStringLiteral("active") : QStringLiteral("not active"),
                    failed ? QStringLiteral("has failed") : QStringLiteral("seems ok"),
                    can ? QStringLiteral("can autoupdate") : QStringLiteral("can't autoupdate"));
    return can;
}

void UpdateFlow::beginUpdate()
{
    const bool hidden = !m_window.window->isVisible();
    // The program started by the update stays in the tray as this one was.
    if (hidden)
        QSettings().setValue(kForceHiddenStart, true);
    setNoticeText(QString());
    if (startUpdate())
        return;
    // The update program did not start: the program runs on, the next start
    // is not hidden for an update that never came, and the offer stays in
    // the status line. Hiding the window again does not retry; the next
    // check that finds the version does.
    if (hidden)
        QSettings().remove(kForceHiddenStart);
    m_updateAvailable = false;
    showNotice();
}

bool UpdateFlow::startUpdate()
{
    qDebug() << "should update now...";
    return m_controller->startUpdate();
}

void UpdateFlow::updateOnHide()
{
    if (m_updateAvailable && !m_closing && canAutoUpdate())
        beginUpdate();
}

void UpdateFlow::showNotice()
{
    if (!m_offeredVersion.isNull())
        setNoticeText(QCoreApplication::translate("MainWindow", "New version %1")
                          .arg(m_offeredVersion.toString()));
}

// The status line is there only while it has something to say.
void UpdateFlow::setNoticeText(const QString &text)
{
    m_window.notice->setText(text);
    m_window.notice->setVisible(!text.isEmpty());
    m_window.statusLine->setVisible(!text.isEmpty());
    if (m_window.statusLineHeight)
        m_window.statusLineHeight(text.isEmpty() ? 0 : m_window.statusLine->sizeHint().height());
}

void UpdateFlow::showChangelog(const QRect &area)
{
    QFile file(QStringLiteral(":assets/changelog"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray text = file.readAll();
    if (text.isEmpty())
        return;
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    qDebug() << "showing changelog...";
    QWidget *window = m_window.window;

    auto *overlay = new QWidget(window, Qt::Dialog | Qt::WindowStaysOnTopHint);
    overlay->setObjectName(QStringLiteral("changelogOverlay"));
    overlay->setAttribute(Qt::WA_DeleteOnClose);
    overlay->setStyleSheet(QStringLiteral("background-color: black;"));
    overlay->setWindowOpacity(0.5);
    overlay->setGeometry(area);
    overlay->installEventFilter(new CloseOnLeftRelease(overlay));

    const Qt::WindowFlags flags = (window->windowFlags() & ~Qt::WindowType_Mask
                                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        | Qt::Dialog | Qt::WindowStaysOnTopHint;
    auto *changelog = new QWidget(window, flags);
    changelog->setObjectName(QStringLiteral("changelogWindow"));
    changelog->setAttribute(Qt::WA_DeleteOnClose);
    changelog->setWindowIcon(QIcon(QStringLiteral(":/assets/images/logo_new.ico")));
    changelog->setWindowTitle(
        QStringLiteral("%1 %2 Changelog").arg(QStringLiteral("Tavo"), Globals::appVersion()));
    const QSize windowSize(scaledPx(700), scaledPx(600));
    changelog->setGeometry(QRect(area.topLeft() + QPoint(area.width() / 2, area.height() / 2)
                                     - QPoint(windowSize.width() / 2, windowSize.height() / 2),
                                 windowSize));
    auto *layout = new QVBoxLayout(changelog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QPlainTextEdit(changelog);
    edit->setReadOnly(true);
    edit->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: black; background-color: white; }"));
    edit->setPlainText(QString::fromUtf8(text));
    layout->addWidget(edit);

    // Either one closing closes the other.
    connect(overlay, &QObject::destroyed, changelog, &QWidget::close);
    connect(changelog, &QObject::destroyed, overlay, &QWidget::close);

    overlay->showFullScreen();
    changelog->show();
    changelog->raise();
    changelog->activateWindow();
    changelog->setFocus();
}
