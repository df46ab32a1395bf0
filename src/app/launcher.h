#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <cstdio>

// Removes the start-up banner lines of the video library from child output.
// Works line by line: a line that is not complete yet is kept for the next
// chunk (flush() hands it out at the end).
class ChildOutputFilter
{
public:
    QString filter(const QString &chunk);
    QString flush();
    static bool isBannerLine(const QString &line);

private:
    QString m_partial;
};

// The process tavo runs first: starts the program again as the main process
// (with "--main-process"), relays its output and ends with its exit code.
class Launcher : public QObject
{
    Q_OBJECT

public:
    // program: the main process's program file (absolute path).
    Launcher(const QString &program, const QStringList &arguments, QObject *parent = nullptr);

    // Arguments of the main process: the launcher's own (without the program
    // path), "--main-process" and, on Wayland sessions, "-platform xcb".
    static QStringList childArguments(const QStringList &launcherArguments,
                                      const QByteArray &sessionType);
    // The environment of the main process.
    static QProcessEnvironment childEnvironment(const QProcessEnvironment &base,
                                                const QString &appDir);
    // Whether the arguments make this process the main process.
    static bool isMainProcess(const QStringList &arguments);
    // Renames a legacy "tavo.desktop" menu entry to "tavo_app.desktop".
    static void renameLegacyMenuEntry(const QString &applicationsDir);

    // Starts the main process; the exit code arrives through finished().
    void start();
    void setOutputStreams(FILE *out, FILE *err)
    {
        m_out = out;
        m_err = err;
    }

signals:
    void finished(int exitCode);

private:
    void relay(QProcess::ProcessChannel channel);
    void onFinished(int exitCode, QProcess::ExitStatus status);

    QProcess m_child;
    QString m_program;
    QStringList m_arguments;
    ChildOutputFilter m_outFilter;
    ChildOutputFilter m_errFilter;
    FILE *m_out = stdout;
    FILE *m_err = stderr;
};

// main() of the launcher role.
int runLauncher(int argc, char *argv[]);
