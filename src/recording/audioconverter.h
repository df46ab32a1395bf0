#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Turns a voice message into an Ogg/Opus file with the ffmpeg program.
// Every start that was asked for ends in exactly one finished(): with the
// converted file, or with the recording itself when the program failed,
// could not start or was busy.
class AudioConverter : public QObject
{
    Q_OBJECT

public:
    explicit AudioConverter(QObject *parent = nullptr);

    // A WAV recording to "<name>.ogg" beside it; the WAV goes on success.
    bool startConverting(const QString &input);
    // An Opus recording into an Ogg container: written to a file of its
    // own, which replaces the recording on success.
    bool startContainerConversion(const QString &input);

    bool isRunning() const { return m_process->state() != QProcess::NotRunning; }
    // Where the program is looked for; none: the usual folders.
    void setProgramFolders(const QStringList &folders) { m_programFolders = folders; }

signals:
    void finished(const QString &path);

private:
    bool start(const QString &input, const QString &output, const QStringList &codecArguments,
               const char *what);
    void deliverLater(const QString &path);
    void onFinished(int exitCode, QProcess::ExitStatus status);

    QProcess *m_process;
    QStringList m_programFolders;
    QString m_input;
    QString m_output;
    bool m_replaceInput = false;
    bool m_running = false;
};
