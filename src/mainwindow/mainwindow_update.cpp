// The main window's update hooks: the periodic check, the new-version notice
// in the status line, the unattended update while nobody looks, and the
// change log over a darkened screen.
#include "mainwindow.h"

#include "capture_frame/captureframe.h"
#include "core/globals.h"
#include "mainwindow/mainform.h"
#include "settings/settingsform.h"
#include "settings/updatecontroller.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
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

void MainWindow::setupUpdateHooks()
{
    UpdateController *updater = Globals::instance().updateController();
    connect(updater, &UpdateController::updateFound, this, &MainWindow::onUpdateFound);
    connect(updater, &UpdateController::updateNotFound, this, &MainWindow::onUpdateNotFound);
    connect(m_updateLabel, &ClickableLabel::clicked, this, &MainWindow::beginUpdate);

    // The first check is start-up's; this one repeats it.
    m_updateCheckTimer = new QTimer(this);
    m_updateCheckTimer->setObjectName(QStringLiteral("updateCheckTimer"));
    m_updateCheckTimer->setTimerType(Qt::VeryCoarseTimer);
    m_updateCheckTimer->setInterval(kUpdateCheckIntervalMs);
    connect(m_updateCheckTimer, &QTimer::timeout, this, &MainWindow::checkUpdate);
    m_updateCheckTimer->start();
}

void MainWindow::connectMainFormUpdates(MainForm *mainForm)
{
    connect(mainForm, &MainForm::startUpdate, this, &MainWindow::beginUpdate);
    // With the form as context: the tray follows while a form exists.
    connect(Globals::instance().updateController(), &UpdateController::updateFound, mainForm,
            [this] { updateTrayIcon(); });
}

void MainWindow::checkUpdate()
{
    m_updateAvailable = false;
    Globals::instance().updateController()->checkUpdate();
}

void MainWindow::onUpdateFound(const QVersionNumber &version)
{
    m_updateAvailable = true;
    m_offeredVersion = version;
    qDebug() << "update found" << version;
    if (canAutoUpdate())
        beginUpdate();
    else
        showUpdateNotice();
    if (m_settingsPage)
        m_settingsPage->setNewVersion(version);
}

void MainWindow::onUpdateNotFound()
{
    m_offeredVersion = QVersionNumber();
    setUpdateNoticeText(QString());
}

bool MainWindow::canAutoUpdate() const
{
    const bool visible = isVisible();
    const bool running = isTimerRunning();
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

void MainWindow::beginUpdate()
{
    const bool hidden = !isVisible();
    // The program started by the update stays in the tray as this one was.
    if (hidden)
        QSettings().setValue(kForceHiddenStart, true);
    setUpdateNoticeText(QString());
    if (startUpdate())
        return;
    // The update program did not start: the program runs on, the next start
    // is not hidden for an update that never came, and the offer stays in
    // the status line. Hiding the window again does not retry; the next
    // check that finds the version does.
    if (hidden)
        QSettings().remove(kForceHiddenStart);
    m_updateAvailable = false;
    showUpdateNotice();
}

bool MainWindow::startUpdate()
{
    qDebug() << "should update now...";
    return Globals::instance().updateController()->startUpdate();
}

void MainWindow::updateOnHide()
{
    if (m_updateAvailable && !m_closing && canAutoUpdate())
        beginUpdate();
}

void MainWindow::showUpdateNotice()
{
    if (!m_offeredVersion.isNull())
        setUpdateNoticeText(tr("New version %1").arg(m_offeredVersion.toString()));
}

// The status line is there only while it has something to say.
void MainWindow::setUpdateNoticeText(const QString &text)
{
    m_updateLabel->setText(text);
    m_updateLabel->setVisible(!text.isEmpty());
    m_statusWidget->setVisible(!text.isEmpty());
}

void MainWindow::showChangelog()
{
    // Not over a capture in progress.
    if (m_mainForm && Globals::instance().captureFrame()->isVisible())
        return;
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
    QScreen *screen = screenForRect(geometry());
    const QRect area = screen ? screen->geometry() : QRect(QPoint(0, 0), size());

    auto *overlay = new QWidget(this, Qt::Dialog | Qt::WindowStaysOnTopHint);
    overlay->setObjectName(QStringLiteral("changelogOverlay"));
    overlay->setAttribute(Qt::WA_DeleteOnClose);
    overlay->setStyleSheet(QStringLiteral("background-color: black;"));
    overlay->setWindowOpacity(0.5);
    overlay->setGeometry(area);
    overlay->installEventFilter(new CloseOnLeftRelease(overlay));

    const Qt::WindowFlags flags = (windowFlags() & ~Qt::WindowType_Mask
                                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        | Qt::Dialog | Qt::WindowStaysOnTopHint;
    auto *changelog = new QWidget(this, flags);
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
