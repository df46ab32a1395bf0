#pragma once

#include <QString>
#include <QStringList>

// Marks the recordings being written, so that the next start can deal with
// those of a run that ended while it recorded (killed, a crash, the power):
// a mark is a small file in a private folder that names the recording, made
// before the recording's first byte and removed once the file is closed.
//
// At the next start recoverLeftovers() finishes each marked recording that
// plays (its whole fragments copied into a file with an index, in its place
// and with its time) and removes one that does not (killed before its first
// whole second: a header and nothing to play).
class RecordingMarks
{
public:
    struct Outcome
    {
        QStringList kept; // plays: finished in place, or kept as it was
        QStringList removed; // did not play, removed
    };
    enum class Finish { Done, NothingPlays, Failed };

    // The marks' folder: "recordings in progress" in the user's data folder
    // by default.
    explicit RecordingMarks(const QString &folder = defaultFolder());
    static QString defaultFolder();

    // Marks a recording about to be written; returns the mark's path, empty
    // (with a log line) when it cannot be written.
    QString mark(const QString &recording) const;
    static void unmark(const QString &markPath);

    // Works through the marks left behind; blocks on the files: call it off
    // the GUI thread.
    Outcome recoverLeftovers() const;

    // Copies what plays of a recording into a new file with an index that
    // takes its place. The file stays untouched when nothing of it plays
    // (NothingPlays) or the copy cannot be written (Failed).
    static Finish finish(const QString &recording);

private:
    QString m_folder;
};
