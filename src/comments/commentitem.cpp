#include "commentitem.h"

#include "core/globals.h"

namespace {

const int kMetaTypeId = qRegisterMetaType<CommentItem>("CommentItem");

} // namespace

void parseHtmlLinks(const CommentItem &item)
{
    Q_UNUSED(kMetaTypeId)
    Globals::instance().parseHtmlLinks(item.rowKey, item.html);
}
