#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QVersionNumber>

// Asks the installer's maintenance tool beside the program whether a newer
// version is offered, and hands an update to the update program.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    explicit UpdateController(QObject *parent = nullptr);

    // Starts a check; the outcome arrives as one of the signals.
    void checkUpdate();
    // Starts the update program detached and quits the event loop; returns
    // whether it started.
    static bool startUpdate();

    // The query argument for a maintenance tool that printed versionOutput.
    static QString queryArgument(const QString &versionOutput);
    bool isCheckRunning() const { return m_checkRunning; }
    // The folder that holds the maintenance tool and the update program.
    void setToolFolder(const QString &folder) { m_toolFolder = folder; }

signals:
    void updateFound(const QVersionNumber &version);
    void updateNotFound();
    void updateCancelled();
    void checkUpdateError(const QString &message);

private:
    void onToolVersion(QProcess *query, const QString &tool);
    void onToolVersionError(QProcess *query);
    void onCheckUpdatesFinished(int exitCode, QProcess::ExitStatus status);
    void onProcessError(QProcess::ProcessError error);
    void parseCheckUpdates(const QString &output);
    QString toolFolder() const;

    bool m_checkRunning = false;
    QProcess *m_toolProcess = nullptr;
    QString m_toolFolder;
};
