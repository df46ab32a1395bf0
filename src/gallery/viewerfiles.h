#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

#include <functional>

class QWidget;

// What the full-screen viewers ask of the desktop and the disk; each
// viewer holds its own (tests give theirs).
struct ViewerHooks
{
    // The save dialog: the chosen path, empty when cancelled.
    std::function<QString(QWidget *parent, const QString &title, const QString &path,
                          const QString &filter)>
        saveFileName;
    std::function<void(QWidget *parent, const QString &title, const QString &text)> information;
    std::function<void(QWidget *parent, const QString &title, const QString &text)> warning;
    std::function<void(const QPixmap &pixmap)> copyToClipboard;
    // Replaces the file at path with bytes as a whole, or leaves it as it was
    // and returns why not; empty on success. May run on a worker thread.
    std::function<QString(const QString &path, const QByteArray &bytes)> writeFile;
    // Shows a shared link to the user.
    std::function<void(const QString &link)> showLink;
};

// The desktop's dialogs, clipboard and files, and the link window.
ViewerHooks defaultViewerHooks();

// File names and addresses of the viewers.
namespace ViewerFiles {

// Every slash, colon, asterisk, question mark, double quote, angle bracket
// and vertical bar (and, when asked, backslash) becomes "_"; anything else
// stays.
QString cleanFileName(const QString &name, bool backslash = false);
// A name proposed by the service or a caller as a file name of its own
// folder: no query, no control characters, no leading dots or "..", at most
// MaxNameLength characters (the extension kept), then cleanFileName.
QString cleanServiceFileName(const QString &name, bool backslash = false);
constexpr int MaxNameLength = 180;
// The URL without its query and user part, for the logs.
QString urlForLog(const QString &url);
// Writes bytes to path through a QSaveFile; the error text, empty on
// success. The file at path stays as it was on failure.
QString writeWithSaveFile(const QString &path, const QByteArray &bytes);
// Copies source to path through a QSaveFile, in pieces; the error text,
// empty on success.
QString copyWithSaveFile(const QString &source, const QString &path);
// Runs job on a worker thread and hands its result to done on the
// interface thread.
void inBackground(std::function<QString()> job, std::function<void(const QString &)> done);
// The last folder's path, "/" and name: where a save dialog starts.
QString startPath(const QString &name);
// Remembers the folder of path as the last folder.
void rememberFolderOf(const QString &path);

} // namespace ViewerFiles
