#pragma once

#include "attachinfo.h"

#include <QFrame>
#include <QKeySequence>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>

class AttachWidget;
class ClickableLabel;
class CommentCreateAttachmentAPI;
class CommentTextEdit;
class DelayedPixmap;
class ElidedLabel;
class FontelloButton;
class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;
class RecordAudioBase;
class SyncButton;
class VoiceRecorderDevice;

// The frame in which a comment, a reply or a new task is written: the
// input, the send, attach, separator and microphone controls, the busy
// indicator, the attachment area, reply mode with its frame and shadow, the
// status line, typing announced and shown, and the task written for. The
// subclasses place the children in their layouts and give them texts.
class BaseEditor : public QFrame
{
    Q_OBJECT

public:
    // Milliseconds on a monotonic clock; the typing throttle reads it.
    using Clock = std::function<qint64()>;
    static constexpr int TypingIntervalMs = 2000;
    static constexpr int TypingShownMs = 2000;
    static constexpr int IndicatorBlinkMs = 500;
    static constexpr int StatusIntervalMs = 2000;
    // Lists the files the user picks, starting in a folder.
    using FileChooser = std::function<QStringList(const QString &startFolder)>;

    // The voice messages are recorded through microphone, or through Qt's
    // recorder when it is null. A clock replaces the system's monotonic one.
    explicit BaseEditor(QWidget *parent = nullptr, VoiceRecorderDevice *microphone = nullptr,
                        Clock clock = Clock());
    ~BaseEditor() override;

    void setTicketId(int id);
    int currentTicketId() const { return ticketId; }
    QPushButton *sendButton() const { return m_sendButton; }
    CommentTextEdit *input() const { return textEdit; }
    bool isReplyMode() const { return replying; }
    void setReplyRow(int row) { m_replyRow = row; }
    int replyRow() const { return m_replyRow; }
    bool isAtBottom() const { return atBottom; }
    void setAtBottom(bool bottom) { atBottom = bottom; }
    QString typingText() const { return m_typingText; }

    // What a send finds in the draft.
    enum class Draft { Ready, Empty, Uploading };
    static constexpr int WaitStatusMs = 4000;

    // The fragments of separately attached files (the record's caption is
    // written for pictures and videos).
    QString videoFragment(const AttachInfo &record) const;
    QString imageFragment(const AttachInfo &record) const;
    QString fileFragment(const AttachInfo &record) const;
    // The draft as one comment HTML text: the cleaned input, then the
    // attachments in key order before the end of the body, separators in
    // their stored form. While an upload runs nothing is made and the status
    // line asks to wait; an empty draft makes nothing.
    Draft composeCommentHtml(QString *html);

    // Attaches local files, each uploaded at once with a tile of its own;
    // files over MaxAttachmentBytes are skipped with a warning. With
    // deleteAfterUpload each file is deleted once its upload succeeded.
    void attachFiles(const QStringList &files, bool deleteAfterUpload);
    void attachmentUploadingStarted();
    void attachmentUploadingFinished();
    static bool fitsAsAttachment(const QString &path);
    // Replaces the file dialog (tests).
    void setFileChooser(FileChooser chooser);

signals:
    void resized(const QRect &geometry);
    void statusShowed(const QString &status);
    void resizedwindow();
    void statusCleared();
    void heightTextChanged();
    void replyModeFinished();
    void replyMode(bool isRep);
    void ticketChanged(int ticketId);
    void userTyped();

public slots:
    void clear();
    void clearId() { ticketId = -1; }
    void setSendActionKeySequence(const QKeySequence &sendActionKeySequence);
    void replyComment(int ticketId = -1, int commentId = -1, const QString &dataUid = QString(),
                      const QString &originalCommentAuthor = QString(),
                      const QString &originalText = QString(),
                      const DelayedPixmap *commentFileThumbnail = nullptr);
    void micStart();
    void micStop();
    void micCancel();
    void updateControlsState();
    void onUserTyping(int64_t ticketId, const QString &name);
    void sendUserTyping();
    void updateRecordingIndicator();
    void setMicLabel();
    void showStatus(const QString &status, int timeout);
    void clearStatus();
    void clearReplyComment();
    void onAttach();
    void micAudioConvertFinished(const QString &filename);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

    // The editor's style sheet while it replies inline and while it writes
    // at the bottom. An editor with a style sheet of its own keeps it in both.
    virtual QString modeStyleSheet(bool replyingInline) const;

    // What the comment editor adds: the status line clears itself and the
    // typing of other users in the task is shown.
    void enableStatusAndTypingLine();
    // Shows the attachment area when it holds records and rounds the reply
    // frame's corners to match.
    void updateAttachmentArea();

    int ticketId = -1;
    CommentTextEdit *textEdit;
    QWidget *controlsWidget;
    FontelloButton *attachButton;
    QPushButton *m_sendButton;
    ClickableLabel *micLabel;
    ClickableLabel *lineButton;
    SyncButton *syncButton;
    QWidget *attachmentArea;
    QTimer statusTimer;
    Clock typingNow;
    qint64 typingClockStart = 0;
    bool indicatorLit = false;
    QPixmap indicatorPixmap;
    QTimer indicatorTimer;
    QMap<int, AttachInfo> attachments;
    int uploadsRunning = 0;
    int lastAttachmentKey = 0;
    int replyTicketId = -1;
    int replyCommentId = -1;
    QString replyDataUid;
    QLabel *replyAuthorLabel;
    ElidedLabel *replyTextLabel;
    QLabel *replyThumbnailLabel;
    QFrame *replyFrame = nullptr;
    FontelloButton *replyCloseButton;
    FontelloButton *replyIconButton;
    RecordAudioBase *recorder;
    bool textHeightPending = false;
    int baseHeight = -1;
    bool replying = false;
    int m_replyRow = -1;
    QGraphicsDropShadowEffect *shadow = nullptr;
    bool atBottom = true;
    bool ticketSwitched = false;
    QString m_typingText;

    // The recording indicator at a third of the microphone label's width;
    // a subclass that restyles the label loads it again.
    void loadIndicatorPixmap();

private:
    void startAttachment(const QString &path, bool deleteAfterUpload);
    void removeAttachment(int key, const QPointer<CommentCreateAttachmentAPI> &upload);
    void onAttachmentUploaded(int key, const QPointer<CommentCreateAttachmentAPI> &upload,
                              const QPointer<AttachWidget> &tile, const QString &path,
                              bool deleteAfterUpload);
    void onAttachmentFailed(int key, const QPointer<CommentCreateAttachmentAPI> &upload,
                            const QPointer<AttachWidget> &tile, const QString &path);

    // Takes the tiles out of the attachment area, deletes them, and forgets
    // the records.
    void dropAttachments();
    bool m_noTypingPeerLogged = false;
    FileChooser m_fileChooser;
};
