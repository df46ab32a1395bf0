#pragma once

#include "recording/continuosrecorder.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QWidget;

// The main window's control of the continuous recorder. It starts the
// recorder when the setting allows it (first letting the user pick the
// region after an explicit stop), saves the recent past into the
// recordings folder on request and starts afresh, stops it when the
// setting goes off, and restarts it when the desktop changes (on Wayland
// once the screen-capture session has ended). The recording is kept in a
// private folder of the cache folder until it is copied, and that folder
// goes with the control.
class ContinuousRecordingControl : public QObject
{
    Q_OBJECT

public:
    enum Request { Save = 0, Start = 1, Stop = 2, RestartAfterCapture = 3 };

    explicit ContinuousRecordingControl(QWidget *window);
    ~ContinuousRecordingControl() override;

    void onContinuousRecord(int request);
    // Settings::allowContinuousRecordChanged.
    void onSettingChanged();
    // MainWindow::virtualScreenGeometryChanged.
    void onGeometryChanged();

    // How long a save or restart waits before the next start (1000 ms).
    void setTransitionDelay(int ms) { m_transitionDelay = ms; }
    // The usable desktop by default; tests inject theirs.
    void setDesktopGeometry(std::function<QRect()> geometry)
    {
        m_desktopGeometry = std::move(geometry);
    }
    void setRegionChoicePending(bool pending) { m_regionChoicePending = pending; }
    bool regionChoicePending() const { return m_regionChoicePending; }
    QRect region() const { return m_region; }
    void setRegion(const QRect &region) { m_region = region; }
    QString temporaryPath() const;
    ContinuosRecorder *recorder() const { return m_recorder; }
    bool isBusy() const { return m_busy; }

signals:
    // Also shown in a message window over the main window.
    void messageShown(const QString &text);
    void recordingSaved(const QString &file);

private:
    void startContinuousRecorder();
    void onRecorderDestroyed();
    void onSaveFinished(ContinuosRecorder::SaveResult result);
    void onCopied(const QString &target, const QString &error);
    void tearDown();
    void setTransition(bool on);
    void restartLater();
    void removeTemporaryFile();
    void show(const QString &text);
    QString saveTarget() const;

    QWidget *m_window;
    std::unique_ptr<QTemporaryDir> m_folder;
    QPointer<ContinuosRecorder> m_recorder;
    QRect m_region;
    QRect m_geometryAtStart;
    std::function<QRect()> m_desktopGeometry;
    int m_transitionDelay = 1000;
    bool m_busy = false;
    bool m_geometryRestart = false;
    bool m_captureRestartPending = false;
    bool m_captureEnded = false; // the session ended during a transition
    bool m_saveRequested = false;
    bool m_regionChoicePending = true;
    bool m_settingPending = false;
};
