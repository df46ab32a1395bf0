#pragma once

#include "attachinfo.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QKeySequence>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>

class AttachmentTray;
class ClickableLabel;
class CommentTextEdit;
class DelayedPixmap;
class ElidedLabel;
class FontelloButton;
class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;
class RecordAudioBase;
class ReplyBanner;
class SyncButton;
class VoiceMessageControl;
class VoiceRecorderDevice;

// The frame in which a comment, a reply or a new task is written: the
// input, the send, attach and separator controls, the busy indicator, the
// status line, typing announced and shown, and the task written for; the
// attached files (AttachmentTray), the voice message (VoiceMessageControl)
// and reply mode (ReplyBanner) are parts of their own. The subclasses place
// the children in their layouts and give them texts.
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
    bool isReplyMode() const;
    void setReplyRow(int row);
    int replyRow() const;
    bool isAtBottom() const;
    void setAtBottom(bool bottom);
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
    // The recording indicator at a third of the microphone label's width;
    // a subclass that restyles the label loads it again.
    void loadIndicatorPixmap();

    // The parts' widgets and state, under the names the editors use.
    QWidget *attachmentArea() const;
    QMap<int, AttachInfo> &attachments();
    int uploadsRunning() const;
    ClickableLabel *micLabel() const;
    RecordAudioBase *recorder() const;
    QTimer &indicatorTimer();
    const QPixmap &indicatorPixmap() const;
    int replyTicketId() const;
    int replyCommentId() const;
    QString replyDataUid() const;
    QLabel *replyAuthorLabel() const;
    ElidedLabel *replyTextLabel() const;
    QLabel *replyThumbnailLabel() const;
    FontelloButton *replyCloseButton() const;
    FontelloButton *replyIconButton() const;
    // The frame of the reply's quote, made and laid out by the editor that
    // shows one; null until then.
    QFrame *replyFrame() const;
    void setReplyFrame(QFrame *frame);
    QGraphicsDropShadowEffect *shadow() const;
    AttachmentTray *attachmentTray() const { return m_tray; }

    int ticketId = -1;
    CommentTextEdit *textEdit;
    QWidget *controlsWidget;
    FontelloButton *attachButton;
    QPushButton *m_sendButton;
    ClickableLabel *lineButton;
    SyncButton *syncButton;
    QTimer statusTimer;
    Clock typingNow;
    qint64 typingClockStart = 0;
    bool textHeightPending = false;
    int baseHeight = -1;
    bool ticketSwitched = false;
    QString m_typingText;

private:
    void dropAttachments();

    // The system's monotonic clock, read when no clock was given.
    QElapsedTimer m_monotonic;
    AttachmentTray *m_tray;
    VoiceMessageControl *m_voice;
    ReplyBanner *m_reply;
    bool m_noTypingPeerLogged = false;
};
