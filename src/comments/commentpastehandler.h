#pragma once

#include "comments/attachinfo.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QTextCursor>

class AttachDocumentObject;
class AttachWidget;
class QMimeData;
class QTextEdit;
class QWidget;
template<typename T> class QFutureWatcher;

// Pasting and dropping into the comment input: URLs (local pictures and
// videos are uploaded at once and sit in the text as tiles until the
// comment is sent, other files go in as their paths), else text as plain
// text, else an image, uploaded as "screenshot_<n>". Keeps each tile, its
// upload record and its request together until one of them ends.
class CommentPasteHandler : public QObject
{
    Q_OBJECT

public:
    // The input's own upload records (by upload number) and counter, the
    // handler of its tile characters, and the count of its edits under way
    // that are the program's own (the handler's are).
    CommentPasteHandler(QTextEdit &edit, QMap<int, AttachInfo> &uploads, int &counter,
                        AttachDocumentObject &tiles, int &programEdits);
    // What the uploads still running report does not reach the input any
    // more: its tiles abort them when they go with its children.
    ~CommentPasteHandler();

    // While one lives, the input's edits are the program's own: it counts
    // in the count it is given.
    class OwnEdit
    {
    public:
        explicit OwnEdit(int &count)
            : m_count(count)
        {
            ++m_count;
        }
        ~OwnEdit() { --m_count; }
        OwnEdit(const OwnEdit &) = delete;
        OwnEdit &operator=(const OwnEdit &) = delete;

    private:
        int &m_count;
    };

    void insertFromMimeData(const QMimeData *source);

signals:
    // An upload of a pasted or dropped picture or video began or ended.
    void uploadStarted();
    void uploadFinished();

private:
    void embedUpload(const QString &name, const QString &path,
                     QFutureWatcher<QByteArray> *encoding);
    // The position of a tile's character, -1 when it is not in the text.
    int tileCharacter(QWidget *tile) const;
    QTextCursor removeTileLine(int position);
    void removeTile(AttachWidget *tile, int n);
    void hideTile(AttachWidget *tile, const QString &text);
    void followTileSize(AttachWidget *tile);

    QTextEdit &m_edit;
    QMap<int, AttachInfo> &m_uploads;
    int &m_counter;
    AttachDocumentObject &m_tiles;
    int &m_programEdits;
};
