#include "commentitem.h"

#include "core/globals.h"
#include "core/options.h"
#include "entities/comment.h"
#include "entities/user.h"

namespace {

const int kMetaTypeId = qRegisterMetaType<CommentItem>("CommentItem");

} // namespace

void parseHtmlLinks(const CommentItem &item)
{
    Q_UNUSED(kMetaTypeId)
    Globals::instance().parseHtmlLinks(item.rowKey, item.html);
}

bool isPassive(const CommentItem &item)
{
    switch (item.type) {
    case CommentItem::Header:
    case CommentItem::Note:
    case CommentItem::EditorRow:
    case CommentItem::TopRow:
    case CommentItem::Edited:
        return true;
    case CommentItem::Text:
        return item.html.isEmpty() || item.showsMore;
    default:
        return false;
    }
}

bool isOtherUsers(const Comment *comment)
{
    return comment && comment->idUser() != Globals::instance().options()->currentUser().id();
}
