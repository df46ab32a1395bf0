#include "mainwindow/continuousrecordingcontrol.h"

#include "capture_frame/selectframe.h"
#include "core/globalactions.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "recording/libavsupport.h"
#include "widgets/infodialog.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent>

namespace {

// Copies source to target without replacing anything; empty when done,
// else why not.
QString copyRecording(const QString &source, const QString &target)
{
    QFile file(source);
    if (file.copy(target))
        return QString();
    return file.errorString();
}

} // namespace

ContinuousRecordingControl::ContinuousRecordingControl(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_desktopGeometry([] { return usableDesktopGeometry(); })
{
    Globals &hub = Globals::instance();
    connect(hub.settings(), &Settings::allowContinuousRecordChanged, this,
            &ContinuousRecordingControl::onSettingChanged);
    connect(&hub, &Globals::pipewireClosed, this, [this] {
        if (!Globals::instance().isWayland())
            return;
        qDebug() << "Globals::pipewireClosed";
        if (!Globals::instance().isContinuousRecordingHandled())
            onContinuousRecord(RestartAfterCapture);
        else
            m_captureEnded = true; // restarted when the transition is over
    });
    if (GlobalActions *actions = hub.actions()) {
        connect(actions->saveLastRecordingAction(), &QAction::triggered, this,
                [this] { onContinuousRecord(Save); });
    }
    // A setting already on when the window is made starts the recorder
    // once the window is built.
    if (hub.settings()->allowContinuousRecord())
        QTimer::singleShot(0, this, [this] {
            if (Globals::instance().settings()->allowContinuousRecord() && !m_recorder)
                onSettingChanged();
        });
}

ContinuousRecordingControl::~ContinuousRecordingControl()
{
    if (m_recorder) {
        m_recorder->disconnect(this);
        m_recorder->stopRecording();
        m_recorder->deleteLater();
    }
    // The private folder and what is left in it go now.
}

QString ContinuousRecordingControl::temporaryPath() const
{
    return m_folder ? m_folder->filePath(QStringLiteral("continious_tmp.mp4")) : QString();
}

void ContinuousRecordingControl::show(const QString &text)
{
    auto *dialog = new InfoDialog(m_window);
    dialog->setText(text);
    dialog->show();
    emit messageShown(text);
}

void ContinuousRecordingControl::setTransition(bool on)
{
    Globals::instance().setContinuousRecordingHandled(on);
    if (!on && m_settingPending) {
        // The setting changed meanwhile: apply it now.
        m_settingPending = false;
        onSettingChanged();
    }
}

void ContinuousRecordingControl::onSettingChanged()
{
    if (Globals::instance().isContinuousRecordingHandled() || m_busy) {
        m_settingPending = true;
        return;
    }
    setTransition(true);
    const bool allowed = Globals::instance().settings()->allowContinuousRecord();
    if (GlobalActions *actions = Globals::instance().actions()) {
        actions->saveLastRecordingAction()->setVisible(allowed);
        actions->continuousRecordingAction()->setText(allowed ? tr("Stop continuous recording")
                                                              : tr("Start continuous recording"));
    }
    onContinuousRecord(allowed ? Start : Stop);
    if (!allowed && !m_recorder)
        setTransition(false);
}

void ContinuousRecordingControl::onContinuousRecord(int request)
{
    if (m_busy)
        return;
    if (request == RestartAfterCapture) {
        if (!m_captureRestartPending)
            return;
        m_captureRestartPending = false;
        request = Start;
    }
    qDebug() << "MainWindow::onContinuousRecord";
    if (m_recorder) {
        if (request == Save) {
            m_busy = true;
            m_recorder->save();
        } else if (request == Stop) {
            m_busy = true;
            m_geometryRestart = false;
            m_saveRequested = false;
            setTransition(true);
            m_recorder->stopRecording();
            m_recorder->endLater();
            m_regionChoicePending = true;
        }
        return;
    }
    if (request == Stop)
        return;
    m_busy = true;
    Globals::instance().watchDesktopWindow();
    setTransition(true);
    if (!m_regionChoicePending) {
        startContinuousRecorder();
        return;
    }
    auto *picker = new SelectFrame(&m_region);
    connect(picker, &QObject::destroyed, this,
            &ContinuousRecordingControl::startContinuousRecorder);
    picker->instantRecord();
}

void ContinuousRecordingControl::startContinuousRecorder()
{
    if (!m_folder) {
        // Private (0700), with a name no one can guess, in the cache folder:
        // the recording is not kept in memory-backed runtime folders.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(cache);
        m_folder = std::make_unique<QTemporaryDir>(cache + QStringLiteral("/continuous-XXXXXX"));
        if (!m_folder->isValid()) {
            m_folder.reset();
            m_busy = false;
            setTransition(false);
            show(tr("Error starting continuous record:\n ")
                 + tr("no private folder in %1").arg(cache));
            return;
        }
    }
    ContinuosRecorder *recorder = Globals::instance().continuousRecorder();
    m_recorder = recorder;
    m_geometryAtStart = m_desktopGeometry();
    connect(recorder, &ContinuosRecorder::restart, this, [this] {
        if (m_desktopGeometry() != m_geometryAtStart && !m_geometryRestart && m_recorder) {
            m_busy = true;
            m_geometryRestart = true;
            setTransition(true);
            m_recorder->endLater();
        }
    });
    connect(recorder, &ContinuosRecorder::recordStarted, this, [this] {
        m_busy = false;
        if (m_settingPending && !Globals::instance().isContinuousRecordingHandled())
            setTransition(false);
    });
    connect(recorder, &ContinuosRecorder::saveFinished, this,
            &ContinuousRecordingControl::onSaveFinished);
    // Queued: the recorder is deleted on this thread, and what follows its
    // end must not run inside its destructor.
    connect(recorder, &QObject::destroyed, this, &ContinuousRecordingControl::onRecorderDestroyed,
            Qt::QueuedConnection);
    int code = 0;
    const double dpr = m_window ? m_window->devicePixelRatioF() : 1.0;
    const bool started = recorder->startRecording(temporaryPath(), &code, m_region, dpr);
    m_regionChoicePending = false;
    if (!started || code != 0) {
        m_busy = true;
        setTransition(true);
        recorder->endLater();
        show(tr("Error starting continuous record:\n ") + recorderStartErrorText(code));
    }
}

void ContinuousRecordingControl::onSaveFinished(ContinuosRecorder::SaveResult result)
{
    switch (result) {
    case ContinuosRecorder::Saved:
        m_saveRequested = true; // the recorder stops and goes; the copy follows
        break;
    case ContinuosRecorder::NothingToSave:
        m_busy = false;
        show(tr("Nothing recorded yet: the continuous recording has only just started."));
        break;
    case ContinuosRecorder::SaveFailed:
        m_busy = false;
        show(tr("The last screen recording could not be written to %1.").arg(temporaryPath()));
        break;
    }
}

void ContinuousRecordingControl::onGeometryChanged()
{
    const QRect now = m_desktopGeometry();
    qDebug() << "MainWindow::virtualScreenGeometryChanged onContinuousRecord " << now
             << (m_geometryRestart ? "true" : "false");
    if (now == m_geometryAtStart || m_geometryRestart || !m_recorder)
        return;
    m_busy = true;
    Globals &hub = Globals::instance();
    if (hub.isWayland()) {
        m_captureRestartPending = true;
        m_captureEnded = false;
        m_recorder->screensChanged = true;
    } else {
        m_geometryRestart = true;
    }
    if (hub.recordingActive) {
        // A screen recording runs: it ends first, then the recorder.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(&hub, &Globals::recordingStopped, this, [this, once] {
            disconnect(*once);
            setTransition(true);
            if (m_recorder)
                m_recorder->endLater();
        });
        if (GlobalActions *actions = hub.actions())
            actions->captureVideoAction()->trigger();
        return;
    }
    setTransition(true);
    m_recorder->endLater();
}

QString ContinuousRecordingControl::saveTarget() const
{
    const QString folder = Globals::instance().settings()->recordingDir();
    const QString stem
        = QStringLiteral("%1/contiuous_%2")
              .arg(folder, QDateTime::currentDateTime().toString(QStringLiteral("ddMM_HHmm_ss")));
    QString target = stem + QStringLiteral(".mp4");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QStringLiteral("%1_%2.mp4").arg(stem).arg(n);
    return target;
}

void ContinuousRecordingControl::onRecorderDestroyed()
{
    setTransition(true);
    qDebug() << "~ContinuosRecorder::destroyed";
    m_recorder = nullptr;
    if (m_saveRequested) {
        m_saveRequested = false;
        const QString source = temporaryPath();
        logMp4Atoms(source);
        const QString target = saveTarget();
        // Off the GUI thread: a recording of minutes is a large copy.
        auto *watcher = new QFutureWatcher<QString>(this);
        connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, target] {
            watcher->deleteLater();
            onCopied(target, watcher->result());
        });
        watcher->setFuture(QtConcurrent::run(copyRecording, source, target));
        return;
    }
    removeTemporaryFile();
    m_busy = false;
    if (m_geometryRestart) {
        m_geometryRestart = false;
        restartLater();
        return;
    }
    setTransition(false);
    if (m_captureRestartPending && m_captureEnded) {
        m_captureEnded = false;
        onContinuousRecord(RestartAfterCapture);
    }
}

void ContinuousRecordingControl::onCopied(const QString &target, const QString &error)
{
    m_busy = false;
    if (!error.isEmpty()) {
        // The recording stays where it is; nothing starts by itself.
        qWarning() << "MainWindow::onContinuousRecord copy to" << target << "failed:" << error;
        show(tr("No access to folder:\n") + Globals::instance().settings()->recordingDir()
             + QStringLiteral("\n") + error);
        setTransition(false);
        return;
    }
    removeTemporaryFile();
    emit Globals::instance().screenGalleryUpdate(false);
    emit recordingSaved(target);
    emit Globals::instance().noticeRequested(tr("Recording saved"), target);
    restartLater();
}

void ContinuousRecordingControl::restartLater()
{
    QTimer::singleShot(m_transitionDelay, this, [this] {
        setTransition(false);
        if (!m_recorder)
            onContinuousRecord(Save);
    });
}

void ContinuousRecordingControl::removeTemporaryFile()
{
    const QString path = temporaryPath();
    if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
        qWarning() << "MainWindow::onContinuousRecord could not remove" << path;
}
