#include "commentrowsizer.h"

#include "comments/baseeditor.h"
#include "comments/commentaudiolabel.h"
#include "comments/commentitem.h"
#include "comments/commentrowgeometry.h"
#include "core/globals.h"
#include "entities/comment.h"
#include "widgets/uimetrics.h"

#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QWidget>

namespace Geometry = CommentRowGeometry;

int CommentRowSizer::audioRowHeight(const CommentFile *file) const
{
    if (!m_audioMeasure)
        m_audioMeasure = std::make_unique<CommentAudioLabel>();
    m_audioMeasure->setAttachment(file);
    return m_audioMeasure->sizeHint().height();
}

// A text row's document as its height was measured.
struct CommentRowSizer::MeasuredText
{
    QString html;
    int width = 0;
    QFont font;
    std::unique_ptr<QTextDocument> document;
};

CommentRowSizer::CommentRowSizer(QHash<int, int> &rowHeights)
    : m_rowHeights(rowHeights)
    , m_measured(MeasuredTextRows)
{ }

CommentRowSizer::~CommentRowSizer() = default;

void CommentRowSizer::forget(int row)
{
    m_measured.remove(row);
}

void CommentRowSizer::clear()
{
    m_measured.clear();
}

// Text layouts and fitted attachments are kept per row.
int CommentRowSizer::contentHeight(const QStyleOptionViewItem &option, int row,
                                   const CommentItem &item) const
{
    const int width = Geometry::contentWidth(item.comment ? item.comment->depth() : 1);
    switch (item.type) {
    case CommentItem::Header:
        return scaledPx(33) + scaledPx(10);
    case CommentItem::Text:
    case CommentItem::Edited:
    case CommentItem::Note: {
        auto cached = m_rowHeights.constFind(row);
        if (cached != m_rowHeights.constEnd())
            return item.type == CommentItem::Note ? *cached + scaledPx(10) : *cached;
        if (item.type != CommentItem::Text) {
            const int text
                = *m_rowHeights.insert(row, Geometry::rowTextHeight(item.html, width, option.font));
            return item.type == CommentItem::Note ? text + scaledPx(10) : text;
        }
        auto measured = std::make_unique<MeasuredText>();
        measured->html = item.html;
        measured->width = width;
        measured->font = option.font;
        measured->document = Geometry::rowTextDocument(item.html, width, option.font);
        const int text = *m_rowHeights.insert(row, Geometry::documentHeight(*measured->document));
        m_measured.insert(row, measured.release());
        return text;
    }
    case CommentItem::Image:
    case CommentItem::Video: {
        auto cached = m_rowHeights.constFind(row);
        if (cached != m_rowHeights.constEnd())
            return *cached;
        const std::optional<QSize> fitted = Geometry::fitAttachmentSize(width, item.file);
        if (!fitted)
            return 0;
        int height = fitted->height();
        if (item.hasCaption) {
            // The caption's own box: the content's width for a picture, the
            // video's for a video, less m(30) of padding.
            const int box
                = (item.type == CommentItem::Image ? width : fitted->width()) - scaledPx(30);
            height += scaledPx(20) + Geometry::rowTextHeight(item.html, box, option.font);
        }
        m_rowHeights.insert(row, height);
        return height;
    }
    case CommentItem::Audio:
        return item.file ? audioRowHeight(item.file) : 0;
    case CommentItem::EditorRow: {
        const auto *editor = qobject_cast<BaseEditor *>(Globals::instance().commentEditor());
        if (!editor)
            return 0;
        if (editor->isReplyMode() && !editor->isAtBottom())
            return scaledPx(180);
        return editor->height();
    }
    case CommentItem::TopRow: {
        const QWidget *bar = Globals::instance().commentsControlBar();
        return row == 0 && bar ? bar->height() : 0;
    }
    case CommentItem::Separator:
        return scaledPx(12);
    default:
        return 0;
    }
}

std::unique_ptr<QTextDocument> CommentRowSizer::takeRowDocument(int row, const QString &html,
                                                                int width, const QFont &font) const
{
    const std::unique_ptr<MeasuredText> measured(m_measured.take(row));
    if (measured && measured->width == width && measured->font == font && measured->html == html)
        return std::move(measured->document);
    return Geometry::rowTextDocument(html, width, font);
}
