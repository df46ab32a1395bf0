#include "replybanner.h"

#include "platform/html/safetextdocument.h"
#include "widgets/delayedpixmap.h"
#include "widgets/elidedlabel.h"
#include "widgets/fontellobutton.h"
#include "widgets/uimetrics.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>

namespace {

const QColor kButtonColor(0x59, 0x59, 0x59);
const QColor kButtonHover(0xec, 0xec, 0xec);

} // namespace

ReplyBanner::ReplyBanner(QWidget *editor)
    : QObject(editor)
    , m_editor(editor)
    , m_authorLabel(new QLabel(editor))
    , m_textLabel(new ElidedLabel(editor))
    , m_thumbnailLabel(new QLabel(editor))
    , m_closeButton(new FontelloButton(Fontello::Cross, scaledPx(56), editor, true, kButtonColor,
                                       kButtonHover, kButtonColor))
    , m_iconButton(new FontelloButton(Fontello::Reply, scaledPx(56), editor, true, kButtonColor,
                                      kButtonHover, kButtonColor))
{
    // Names and text of other users are never read as markup.
    m_authorLabel->setTextFormat(Qt::PlainText);
    m_textLabel->hide();
    m_thumbnailLabel->hide();
}

void ReplyBanner::start(int ticketId, int commentId, const QString &dataUid, const QString &author,
                        const QString &text, const DelayedPixmap *thumbnail)
{
    m_replying = true;
    m_atBottom = false;
    m_ticketId = ticketId;
    m_commentId = commentId;
    m_dataUid = dataUid;
    m_authorLabel->setText(author);
    if (text.isEmpty()) {
        m_textLabel->hide();
    } else {
        m_textLabel->setText(html::SafeTextDocument::plainText(text));
        m_textLabel->show();
    }
    if (thumbnail) {
        m_thumbnailLabel->setPixmap(thumbnail->pixmap());
        m_thumbnailLabel->show();
    }
    if (m_frame) {
        m_frame->setVisible(commentId != -1);
        m_frame->adjustSize();
    }
    if (!m_shadow) {
        m_shadow = new QGraphicsDropShadowEffect(m_editor);
        m_shadow->setBlurRadius(scaledPx(15));
        m_shadow->setOffset(0, 0);
        m_shadow->setColor(QColor(63, 63, 63, 100));
        m_editor->setGraphicsEffect(m_shadow);
    }
    m_shadow->setEnabled(true);
}

void ReplyBanner::clearQuote()
{
    if (m_frame)
        m_frame->hide();
    m_commentId = -1;
    m_authorLabel->clear();
    m_textLabel->clear();
    m_textLabel->hide();
    m_dataUid.clear();
    const QList<QWidget *> thumbnailChildren
        = m_thumbnailLabel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : thumbnailChildren)
        child->deleteLater();
    m_thumbnailLabel->setPixmap(QPixmap());
    m_thumbnailLabel->hide();
}

void ReplyBanner::finish()
{
    if (m_shadow)
        m_shadow->setEnabled(false);
    m_replying = false;
    m_atBottom = true;
    m_row = -1;
}

void ReplyBanner::fitAttachmentsShown(bool shown)
{
    const int radius = shown ? 0 : scaledPx(3);
    m_closeButton->setBorder(shown ? 0 : 2, radius);
    m_iconButton->setBorder(shown ? 0 : 1, radius);
    if (m_frame)
        m_frame->setStyleSheet(QStringLiteral("QFrame#commentEditorReplyFrame "
                                              "{border-top-right-radius: %1; "
                                              "border-top-left-radius: %1}")
                                   .arg(radius));
}
