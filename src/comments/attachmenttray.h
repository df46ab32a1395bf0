#pragma once

#include "attachinfo.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AttachWidget;
class CommentCreateAttachmentAPI;
class CommentTextEdit;
class QWidget;
class SyncButton;

// The files attached to an editor's draft: the area of their tiles below
// the input, one record each (key order is attach order), each file
// uploaded at once, and the count of uploads that run (the input's inline
// uploads among them).
class AttachmentTray : public QObject
{
    Q_OBJECT

public:
    // Lists the files the user picks, starting in a folder.
    using FileChooser = std::function<QStringList(const QString &startFolder)>;

    // The area is made as a child of editor, which lays it out; pictures
    // and videos go into input; sync shows that uploads run.
    AttachmentTray(QWidget *editor, CommentTextEdit *input, SyncButton *sync);

    QWidget *area() const { return m_area; }
    QMap<int, AttachInfo> &records() { return m_records; }
    const QMap<int, AttachInfo> &records() const { return m_records; }
    // The key for the next record.
    int nextKey() { return ++m_lastKey; }
    int uploadsRunning() const { return m_uploadsRunning; }
    // Whether an upload runs or a record has no uploaded file yet.
    bool isUploading() const;

    // Attaches local files: pictures and videos into the input, the others
    // uploaded at once with a tile of their own; files over
    // MaxAttachmentBytes are skipped with a warning. With
    // deleteAfterUpload each file is deleted once its upload succeeded.
    void attachFiles(const QStringList &files, bool deleteAfterUpload);
    // Asks for files (in the last folder used) and attaches them.
    void chooseFiles();
    void setFileChooser(FileChooser chooser);
    static bool fits(const QString &path);

    void uploadStarted();
    void uploadFinished();
    // Takes the tiles out of the area, deletes them, and forgets the
    // records (the records first: a tile that goes aborts its upload,
    // whose failure then finds nothing left to remove).
    void drop();
    // Shows the area when it holds records, else hides it.
    void updateArea();

signals:
    // The count of running uploads, or the records, changed.
    void uploadsChanged();
    void areaShown(bool shown);

private:
    void start(const QString &path, bool deleteAfterUpload);
    void remove(int key, const QPointer<CommentCreateAttachmentAPI> &upload);
    void onUploaded(int key, const QPointer<CommentCreateAttachmentAPI> &upload,
                    const QPointer<AttachWidget> &tile, const QString &path,
                    bool deleteAfterUpload);
    void onFailed(int key, const QPointer<CommentCreateAttachmentAPI> &upload,
                  const QPointer<AttachWidget> &tile, const QString &path);

    CommentTextEdit *m_input;
    SyncButton *m_sync;
    QWidget *m_area;
    QMap<int, AttachInfo> m_records;
    int m_uploadsRunning = 0;
    int m_lastKey = 0;
    FileChooser m_fileChooser;
};
