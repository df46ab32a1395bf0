#pragma once

#include <QString>

#include <atomic>
#include <ctime>
#include <memory>

class QTemporaryDir;

// What a file to upload was when it was attached: only a regular file is
// uploaded, and only as it was then.
struct AttachmentStamp
{
    bool exists = false;
    bool regular = false;
    qint64 size = 0;
    timespec modified {};
    int error = 0; // errno of a failed look

    // Looks at the file without opening it (a FIFO would block an open).
    static AttachmentStamp of(const QString &path);
};

// A private copy of an attached file, taken off the GUI thread: the upload
// reads the copy, which nothing else changes, so a file that shrinks or grows
// meanwhile can neither break the request body nor be sent half-written.
struct AttachmentSnapshot
{
    std::shared_ptr<QTemporaryDir> folder; // removed with the last copy of this
    QString path; // the copy, named as the file; empty on failure
    QString error; // the message for the user on failure

    // Copies source, which must still be the regular file of stamp, byte for
    // byte. A file that is not regular, cannot be read or changed since it
    // was attached (its size or time differs, or it ends early) is an error.
    // Stops early once cancelled is set.
    static AttachmentSnapshot take(const QString &source, const AttachmentStamp &stamp,
                                   const std::shared_ptr<std::atomic_bool> &cancelled);
};
