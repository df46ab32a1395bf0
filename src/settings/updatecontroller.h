#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QVersionNumber>

// Asks the installer's maintenance tool beside the program whether a newer
// version is offered, and hands an update to the update program.
//
// A check runs two queries of the tool one after the other: "--version",
// then the update query that its answer calls for. Every check ends with
// exactly one of updateFound, updateNotFound or checkUpdateError, at the
// latest when its time-out kills whichever query is still running. GUI
// thread only.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    explicit UpdateController(QObject *parent = nullptr);

    // Starts a check; the outcome arrives as one of the signals. While a
    // check runs, another request starts nothing.
    void checkUpdate();
    // Starts the update program detached and quits the event loop; returns
    // whether it started. The program keeps its own environment. Before the
    // start, the version last found is kept as the one whose update failed
    // ("updateFailed"), until a program of that version runs.
    bool startUpdate();

    // Whether an unattended update to offered is not to be tried again: an
    // update to it or to a later version was started and never came to run,
    // or the update program marked its update as failed ("updateFailed" =
    // true).
    static bool updateFailedFor(const QVersionNumber &offered);
    // At start-up: forgets the failed update once this program is of its
    // version or later.
    static void forgetUpdateThatRuns(const QVersionNumber &running);

    // The query argument for a maintenance tool that printed versionOutput.
    static QString queryArgument(const QString &versionOutput);
    // The version offered in the tool's list of updates: the first
    // version="..." of the first line that names the program and has one;
    // null when there is none.
    static QVersionNumber offeredVersion(const QString &output);
    bool isCheckRunning() const { return m_checkRunning; }
    // The folder that holds the maintenance tool and the update program;
    // the application folder unless set.
    void setToolFolder(const QString &folder) { m_toolFolder = folder; }
    // How long a check may take before its query is killed.
    void setCheckTimeout(int ms) { m_checkTimeoutMs = ms; }

signals:
    void updateFound(const QVersionNumber &version);
    void updateNotFound();
    void updateCancelled();
    void checkUpdateError(const QString &message);

private:
    void onToolVersion(QProcess *query, const QString &tool);
    void onToolVersionError(QProcess *query);
    // Ends the running check with checkUpdateError.
    void failCheck(const QString &message);
    void onCheckUpdatesFinished(int exitCode, QProcess::ExitStatus status);
    void onProcessError(QProcess::ProcessError error);
    void onCheckTimeout(quint64 check);
    void parseCheckUpdates(const QString &output);
    QString programPath(const QString &name) const;

    bool m_checkRunning = false;
    // Numbers the checks, so that a time-out acts on its own check only.
    quint64 m_check = 0;
    int m_checkTimeoutMs = 10000;
    QProcess *m_toolProcess = nullptr;
    QPointer<QProcess> m_versionQuery;
    QString m_toolFolder;
    // The version of the last check that found one.
    QVersionNumber m_offered;
};
