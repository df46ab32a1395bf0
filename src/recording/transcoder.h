#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// Cuts a recording to [start, end] milliseconds with the ffmpeg program,
// into the destination or, when the destination is the source, in place.
// One job per object: the constructor starts it, and the object deletes
// itself when the job has ended. It reports its progress for a window that
// its caller shows meanwhile, centred on the job's point. A job that fails
// leaves the source as it was and tells the user through the report its
// caller sets.
class Transcoder : public QObject
{
    Q_OBJECT

public:
    // Asked before a name made by appending ".mp4" is written over; true
    // writes over it.
    using OverwriteQuestion = std::function<bool(const QString &path)>;
    // Tells the user that the job failed.
    using FailureReport = std::function<void(const QString &title, const QString &text)>;
    // What the job asks and tells the user through, given by the caller
    // that shows windows. Without a question a name that exists is not
    // written over; without a report a failure is only logged.
    struct Dialogs
    {
        OverwriteQuestion overwrite;
        FailureReport failure;
    };

    // The program is looked for in programFolders (none: the usual folders).
    Transcoder(const QString &source, const QString &destination, qint64 start, qint64 end,
               const QPoint &centre, QObject *parent = nullptr, Dialogs dialogs = {},
               const QStringList &programFolders = QStringList());
    ~Transcoder() override;

    // The ffmpeg arguments of a job.
    static QStringList arguments(const QString &input, const QString &output, qint64 start,
                                 qint64 end);
    // Milliseconds as a clock time "hh:mm:ss.zzz".
    static QString timeText(qint64 ms);
    // The percentage that the first "time=" report in the text stands for
    // with this many milliseconds per per cent (0 when there is none).
    static int progressPercent(const QString &text, qint64 step);
    // The source's name with "_trim" after the base name, or with a number
    // after that when the name is taken.
    static QString freeTrimPath(const QString &source);

    QString inputPath() const { return m_input; }
    QString outputPath() const { return m_output; }
    // Where the progress window of the job is centred, in screen coordinates.
    QPoint centre() const { return m_centre; }
    // False once the job has ended, or when it did not start (a name it
    // was not to write over).
    bool isRunning() const { return !m_done; }

signals:
    // Per cent done: 1 to 99 while the program runs, 100 at its normal end.
    void progressChanged(int percent);

private:
    void onProgress(QProcess::ProcessChannel channel);
    void onFailedToStart();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    // Takes the output away and puts an in-place source back.
    void undo();
    bool mayWriteOver(const QString &path) const;
    void reportFailure(const QString &title, const QString &text) const;

    QString m_source;
    QString m_input;
    QString m_output;
    QString m_removal;
    QString m_program;
    QPoint m_centre;
    Dialogs m_dialogs;
    qint64 m_step = 0;
    bool m_succeeded = false;
    bool m_done = false;
    QPointer<QProcess> m_process;
};
