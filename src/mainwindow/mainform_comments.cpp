// What the comment rows ask of the form: marking read, starring a
// section, replying, opening a picture, following a link.

#include "mainform.h"
#include "ui_mainform.h"

#include "api/enqueueapirequest.h"
#include "comments/baseeditor.h"
#include "comments/commentdelegate.h"
#include "comments/commentsmodel.h"
#include "core/globals.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/requests/commentreadapi.h"
#include "entities/requests/commentsapi.h"
#include "entities/requests/ticketchangestaredapi.h"
#include "entities/requests/ticketchangestaredcommentapi.h"
#include "entities/ticket.h"
#include "gallery/displayimage.h"
#include "widgets/delayedpixmap.h"

#include <QDebug>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

void MainForm::connectCommentActions()
{
    connect(commentsDelegate, &CommentItemCacheDelegate::commentRead, this,
            &MainForm::onCommentRead);
    connect(commentsDelegate, &CommentItemCacheDelegate::commentStar, this,
            &MainForm::onCommentStar);
    connect(commentsDelegate, &CommentItemCacheDelegate::commentReply, this,
            &MainForm::onCommentReply);
    connect(commentsDelegate, &CommentItemCacheDelegate::commentItemContentActivate, this,
            &MainForm::onCommentContent);
    connect(commentsDelegate, &CommentItemCacheDelegate::commentHyperlinkActivated, this,
            &MainForm::openCommentLink);
    connect(commentsApi, &CommentsAPI::countCommentsStar, this,
            [this](int count) { commentsStarCount = count; });
}

void MainForm::onCommentRead(const CommentItem &item)
{
    if (!item.comment)
        return;
    auto *api = new CommentReadAPI(this);
    const QPointer<Comment> comment(item.comment);
    connect(api, &BaseAPI::finished, this, [api, comment] {
        api->deleteLater();
        if (!comment)
            return;
        comment->setIsRead(true);
        emit comment->dataUpdated();
        if (Ticket *ticket = Globals::instance().ticketById(comment->idIssue()))
            ticket->decrementUnreadEvents();
    });
    connect(api, &BaseAPI::error, api, &QObject::deleteLater);
    enqueueApiRequest(api, item.comment->id());
}

// A section's star; the task's own star follows its first and its last
// starred section.
void MainForm::onCommentStar(const CommentItem &item)
{
    if (!item.comment)
        return;
    auto *api = new TicketChangeStaredCommentAPI(this);
    const QPointer<Comment> comment(item.comment);
    const QString uid = item.dataUid;
    connect(api, &BaseAPI::finished, this, [this, api, comment, uid] {
        api->deleteLater();
        if (!comment)
            return;
        Ticket *ticket = Globals::instance().ticketById(commentsTicketId);
        const bool taskStarred = ticket && ticket->isStarred();
        comment->toggleSection(uid);
        const bool starred = comment->hasSection(uid);
        const int count = commentsStarCount + (starred ? 1 : -1);
        commentsStarCount = qMax(0, count);
        if (ticket && ((count <= 0 && taskStarred) || (starred && !taskStarred)))
            sendTicketStar(ticket->id(), starred);
        emit comment->dataUpdated();
    });
    connect(api, &BaseAPI::error, api, &QObject::deleteLater);
    enqueueApiRequest(api, item.comment->id(), uid, !item.comment->hasSection(uid));
}

void MainForm::sendTicketStar(int ticketId, bool starred)
{
    auto *api = new TicketChangeStaredAPI(ui->star);
    connect(api, &BaseAPI::finished, this, [this, api] {
        showTicketStar(api->isStarred());
        api->deleteLater();
    });
    connect(api, &BaseAPI::error, api, &QObject::deleteLater);
    enqueueApiRequest(api, ticketId, starred);
}

void MainForm::onCommentReply(const CommentItem &item)
{
    auto *editor = qobject_cast<BaseEditor *>(Globals::instance().commentEditor());
    if (!item.comment || !editor)
        return;
    // The editor takes the preview's picture as it is now.
    QObject previewOwner;
    const DelayedPixmap *preview =
        item.file ? attachmentPreviewPixmap(&previewOwner, item.file) : nullptr;
    editor->replyComment(item.comment->idIssue(), item.comment->id(), item.dataUid,
                         item.comment->authorName(), item.html, preview);
}

void MainForm::onCommentContent(const CommentItem &item)
{
    if (!item.comment || !item.file)
        return;
    if (item.type == CommentItem::Image) {
        auto *viewer = new DisplayImage(item.file->fileUrl(), item.comment->idUser(),
                                        item.comment->dtaCreate(), this);
        viewer->setWindowTitle(item.file->baseName());
        viewer->show();
    }
}

// Links come from other users' text: only web and mail addresses go to the
// desktop's handler.
void MainForm::openCommentLink(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool allowed = url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto"));
    if (!allowed) {
        qWarning().noquote() << "MainForm::openCommentLink: refused a link that is no web or"
                                " mail address:" << link.left(200);
        return;
    }
    QDesktopServices::openUrl(url);
}
