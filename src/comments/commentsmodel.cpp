#include "commentsmodel.h"

#include "comments/linkifier.h"
#include "core/globals.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/entitycollection.h"
#include "platform/html/htmldocument.h"
#include "platform/html/safehtml.h"
#include "platform/html/safetextdocument.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using html::HtmlDocument;
using html::HtmlNode;
using html::SafeTextDocument;

namespace {

const QString kImageWrapper = QStringLiteral("bu-image-wrapper");
const QString kVideoWrapper = QStringLiteral("bu-video-wrapper");
const QString kFile = QStringLiteral("bu-file");

CommentItem itemFor(Comment *comment, int type)
{
    CommentItem item;
    item.comment = comment;
    item.type = type;
    return item;
}

// The attachment named by the "data-id" of the first element of the block
// (the block first) that carries className; null when the id is no decimal
// number or names no attachment of the comment.
CommentFile *attachmentOf(Comment *comment, const HtmlNode &block, const QString &className)
{
    const QVector<HtmlNode> marked = block.elementsByClass(className);
    if (marked.isEmpty())
        return nullptr;
    bool ok = false;
    const int id = marked.first().attribute(QStringLiteral("data-id")).toInt(&ok, 10);
    if (!ok)
        return nullptr;
    return qobject_cast<CommentFile *>(comment->commentFiles()->entityById(id));
}

// Whether html shows any text at all.
bool showsText(const QString &html)
{
    const QString plain = SafeTextDocument::plainText(html);
    return !plain.isEmpty() && plain != QLatin1String("\n");
}

// The links of one row that stay links, for each CommentsModel::ShownLength
// of its comment shown: each is looked up, recorded and laid out as a link,
// which grows with their number, and other people's comments can carry
// thousands.
constexpr int kMaxLinksPerRow = 100;

// Turns the anchors of the row's safe HTML past maxLinks into their text
// (the safe HTML quotes every attribute value with '"' and escapes '"'
// inside it).
void keepFirstLinks(CommentItem &item, int maxLinks)
{
    static const QRegularExpression anchor(QStringLiteral("<a\\s(?:[^>\"]|\"[^\"]*\")*>|</a>"));
    QRegularExpressionMatchIterator it = anchor.globalMatch(item.html);
    int opened = 0;
    QString kept;
    int from = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool opening = !m.captured(0).startsWith(QLatin1String("</"));
        if (opening)
            ++opened;
        if (opened <= maxLinks)
            continue;
        if (kept.isNull())
            kept.reserve(item.html.size());
        kept += item.html.midRef(from, m.capturedStart(0) - from);
        from = m.capturedEnd(0);
    }
    if (kept.isNull())
        return;
    kept += item.html.midRef(from);
    item.html = kept;
}

// Keeps html and records its links when it shows text, else empties it.
void finishHtml(CommentItem &item, int maxLinks)
{
    if (showsText(item.html)) {
        keepFirstLinks(item, maxLinks);
        parseHtmlLinks(item);
    } else {
        item.html.clear();
    }
}

QString rowKey(const Comment *comment, const QString &uid, int index, QStringList &usedUids)
{
    const QString prefix = QString::number(comment->id()) + QLatin1Char('/');
    if (!uid.isEmpty() && !usedUids.contains(uid)) {
        usedUids.append(uid);
        return prefix + QLatin1String("u:") + uid;
    }
    return prefix + QLatin1Char('#') + QString::number(index);
}

} // namespace

CommentsModel::CommentsModel(EntityCollection *comments, QObject *parent)
    : QAbstractListModel(parent)
    , m_comments(comments)
{
    connect(m_comments, &EntityCollection::beforeAllUpdated, this, [this] {
        emit parsingStarted();
        beginResetModel();
    });
    connect(m_comments, &EntityCollection::allUpdated, this, [this] {
        rebuild();
        // The texts linked for the rows are of no use to the engine now.
        sharedLinkifier().collectGarbage();
        endResetModel();
        emit parsingFinished();
    });
    connect(m_comments, &EntityCollection::entityUpdated, this, &CommentsModel::entityUpdated);
    connect(m_comments, &EntityCollection::appendNewDataBegin, this, [](int, int) {});
    connect(m_comments, &EntityCollection::appendNewDataEnd, this, &CommentsModel::invalidate);
}

int CommentsModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

QVariant CommentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const CommentItem &item = m_rows.at(index.row());
    if (role == ItemRole)
        return QVariant::fromValue(item);
    if (role == Qt::DisplayRole) {
        return QStringLiteral("comment item id: %1, parent comment: %2, dataUid: %3, type: %4, "
                              "html: %5")
            .arg(index.row())
            .arg(item.comment ? item.comment->id() : -1)
            .arg(item.dataUid)
            .arg(item.type)
            .arg(item.html);
    }
    return QVariant();
}

Qt::ItemFlags CommentsModel::flags(const QModelIndex &) const
{
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void CommentsModel::updateLastRow()
{
    if (m_rows.isEmpty())
        return;
    // One past the last row: an invalid index, on which a view repaints all.
    const QModelIndex past = index(m_rows.size());
    emit dataChanged(past, past, {});
}

void CommentsModel::entityUpdated(int row)
{
    const EntityBase *entity = m_comments->entityAt(row);
    if (!entity)
        return;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).comment == entity)
            emit dataChanged(index(i), index(i), {});
    }
}

void CommentsModel::rebuild()
{
    m_rows.clear();
    // Only the comments still there keep their linked text.
    m_previousLinked = std::move(m_linked);
    m_linked.clear();
    const QVector<EntityBase *> &entities = m_comments->constList();
    if (entities.isEmpty())
        return;
    m_rows.append(itemFor(qobject_cast<Comment *>(entities.first()), CommentItem::TopRow));
    const Comment *previous = nullptr;
    for (EntityBase *entity : entities) {
        auto *comment = qobject_cast<Comment *>(entity);
        if (!comment)
            continue;
        if (!previous || comment->idUser() != previous->idUser()
            || comment->depth() != previous->depth())
            m_rows.append(itemFor(comment, CommentItem::Header));
        m_rows += commentToItems(comment);
        previous = comment;
    }
    m_rows.append(itemFor(qobject_cast<Comment *>(entities.last()), CommentItem::EditorRow));
    m_previousLinked.clear();
}

void CommentsModel::showMore(const CommentItem &item)
{
    if (!item.comment)
        return;
    const auto isOwn = [&item](const CommentItem &row) {
        return row.comment == item.comment && row.type != CommentItem::TopRow
            && row.type != CommentItem::Header && row.type != CommentItem::EditorRow;
    };
    const auto first = std::find_if(m_rows.cbegin(), m_rows.cend(), isOwn);
    if (first == m_rows.cend())
        return;
    const auto last = std::find_if_not(first, m_rows.cend(), isOwn);
    const int id = item.comment->id();
    m_shownPieces.insert(id, m_shownPieces.value(id, 1) + 1);
    emit parsingStarted();
    beginResetModel();
    const int from = int(first - m_rows.cbegin());
    m_rows.erase(m_rows.begin() + from, m_rows.begin() + int(last - m_rows.cbegin()));
    const QVector<CommentItem> rows = commentToItems(item.comment);
    for (int i = 0; i < rows.size(); ++i)
        m_rows.insert(from + i, rows.at(i));
    endResetModel();
    emit parsingFinished();
}

QVector<CommentItem> CommentsModel::commentToItems(Comment *comment) const
{
    if (!comment->isActive())
        return textToItems(comment, tr("Comment deleted"), kMaxLinksPerRow);
    const int pieces = m_shownPieces.value(comment->id(), 1);
    const LinkedText &linked = linkedText(comment, pieces);
    const int maxLinks = kMaxLinksPerRow * qMax(1, int(linked.ends.size()) - 1);
    if (linked.ends.last() == linked.source.size())
        return textToItems(comment, linked.text, maxLinks);
    QVector<CommentItem> rows = textToItems(comment, linked.text, maxLinks);
    CommentItem more = itemFor(comment, CommentItem::Text);
    more.showsMore = true;
    more.html = QStringLiteral("<div><a href=\"#more\">%1</a></div>").arg(tr("Show more"));
    more.rowKey = QString::number(comment->id()) + QLatin1String("/more");
    more.endsTextRun = true;
    parseHtmlLinks(more);
    rows.append(more);
    return rows;
}

const CommentsModel::LinkedText &CommentsModel::linkedText(const Comment *comment, int pieces) const
{
    const int id = comment->id();
    if (!m_linked.contains(id) && m_previousLinked.contains(id))
        m_linked.insert(id, m_previousLinked.take(id));
    LinkedText &linked = m_linked[id];
    if (linked.source != comment->text() || linked.ends.isEmpty())
        linked = LinkedText {comment->text(), QString(), {0}};
    while (linked.ends.size() <= pieces && linked.ends.last() < linked.source.size()) {
        const int from = linked.ends.last();
        const QString rest = linked.source.mid(from);
        const int length = linkifiedLength(rest, ShownLength);
        // No place to cut (one word longer than a piece): the rest whole.
        const int taken = length > 0 ? length : rest.size();
        linked.text += linkifyText(rest.left(taken));
        linked.ends.append(from + taken);
    }
    return linked;
}

QVector<CommentItem> CommentsModel::textToItems(Comment *comment, const QString &text,
                                                int maxLinks) const
{
    const HtmlDocument document = HtmlDocument::parse(text);
    const HtmlNode body = document.body();
    QVector<HtmlNode> blocks;
    const QVector<HtmlNode> children = body.childElements();
    for (const HtmlNode &child : children) {
        if (child.tagName() == QLatin1String("div"))
            blocks.append(child);
    }

    if (blocks.isEmpty()) {
        // Plain text, possibly with linkified addresses or other inline
        // markup: the whole comment is one row.
        CommentItem item = itemFor(comment, CommentItem::Text);
        if (body.isNull()) {
            qWarning() << "CommentsModel::commentToItems: comment" << comment->id()
                       << "could not be parsed; showing it as plain text";
            item.html = text.toHtmlEscaped();
        } else {
            item.html = html::safeInnerHtml(body);
        }
        if (comment->type() == Comment::System || !comment->isActive()) {
            item.type = CommentItem::Note;
            item.html = QStringLiteral("<div style='color:green;font-style: italic;'>%1</div>")
                            .arg(item.html);
        }
        QStringList noUids;
        item.rowKey = rowKey(comment, QString(), 0, noUids);
        if (!item.html.isEmpty()) {
            keepFirstLinks(item, maxLinks);
            parseHtmlLinks(item);
        }
        item.endsTextRun = true;
        return {item};
    }

    QVector<CommentItem> rows;
    QStringList usedUids;
    for (int i = 0; i < blocks.size(); ++i) {
        CommentItem item = blockItem(comment, blocks.at(i), i, usedUids, maxLinks);
        if (!rows.isEmpty() && rows.last().type == CommentItem::Text
            && item.type != CommentItem::Text)
            rows.last().endsTextRun = true;
        rows.append(item);
    }
    if (comment->isEdited()) {
        CommentItem edited = itemFor(comment, CommentItem::Edited);
        edited.html = QStringLiteral("<div style='color:gray;'>edited</div>");
        edited.rowKey = QString::number(comment->id()) + QLatin1String("/edited");
        rows.append(edited);
    }
    rows.last().endsTextRun = true;
    return rows;
}

CommentItem CommentsModel::blockItem(Comment *comment, const HtmlNode &block, int index,
                                     QStringList &usedUids, int maxLinks) const
{
    CommentItem item = itemFor(comment, CommentItem::Text);
    item.dataUid = block.attribute(QStringLiteral("data-uid"));
    item.rowKey = rowKey(comment, item.dataUid, index, usedUids);

    if (!block.elementsByClass(kImageWrapper).isEmpty()) {
        item.type = CommentItem::Image;
    } else if (!block.elementsByClass(kVideoWrapper).isEmpty()) {
        item.type = CommentItem::Video;
    } else if (!block.elementsByClass(kFile).isEmpty()) {
        const CommentFile *file = attachmentOf(comment, block, kFile);
        item.type = file && file->isAudio() ? CommentItem::Audio : CommentItem::Text;
    }

    if (!block.attribute(QStringLiteral("contenteditable")).isEmpty()
        && SafeTextDocument::plainText(html::safeOuterHtml(block)).isEmpty()
        && block.outerHtml().contains(QLatin1String("<hr />")))
        item.type = CommentItem::Separator;

    switch (item.type) {
    case CommentItem::Text:
        item.html = html::safeOuterHtml(block);
        finishHtml(item, maxLinks);
        break;
    case CommentItem::Image:
    case CommentItem::Video: {
        const bool image = item.type == CommentItem::Image;
        item.file = attachmentOf(comment, block,
                                 image ? QStringLiteral("bu-image") : QStringLiteral("bu-video"));
        const QVector<HtmlNode> captions = block.elementsByClass(
            image ? QStringLiteral("bu-image-comment") : QStringLiteral("bu-video-comment"));
        for (const HtmlNode &caption : captions)
            item.html += html::safeOuterHtml(caption);
        item.hasCaption = !captions.isEmpty();
        finishHtml(item, maxLinks);
        item.hasCaption = item.hasCaption && !item.html.isEmpty();
        break;
    }
    case CommentItem::Audio:
        item.file = attachmentOf(comment, block, kFile);
        break;
    default:
        break;
    }
    return item;
}
