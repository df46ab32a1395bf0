#pragma once

// A comment list of hand-made rows for the row delegate and the view: the
// rows are CommentItems in a plain item model, over comments made from JSON,
// so a test sets every field it needs.

#include "comments/commentitem.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/user.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStandardItemModel>

class CommentRows
{
public:
    static constexpr int Me = 7;
    static constexpr int Other = 5;

    CommentRows() { Globals::instance().options()->currentUser().setId(Me); }

    // A comment of user at depth; extra members go into its JSON.
    Comment *comment(int user = Other, int depth = 1, bool read = true,
                     const QJsonObject &extra = {})
    {
        QJsonObject object {{"id", ++m_lastId},
                            {"id_user", user},
                            {"depth", depth},
                            {"is_read", read},
                            {"is_active", true},
                            {"author_name", "Ada Lane"},
                            {"dta_create", "2026-12-27 09:00:00"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            object.insert(it.key(), it.value());
        auto *made = new Comment(&m_owner);
        made->fromJson(object);
        return made;
    }

    // A picture or video attachment of w x h pixels on the comment.
    static QJsonObject withFile(int id, int w, int h)
    {
        const QJsonObject sizes {{"w", w}, {"h", h}};
        const QJsonObject info {
            {"file", QJsonObject {{"url", "https://files.test/f"}, {"sizes", sizes}}},
            {"medium", QJsonObject {{"url", "https://files.test/m"}, {"sizes", sizes}}}};
        return {{"comment_files",
                 QJsonArray {QJsonObject {{"id", id}, {"info", info}, {"file_name", "clip.mp4"}}}}};
    }

    static CommentItem item(Comment *comment, int type, const QString &html = QString())
    {
        CommentItem item;
        item.comment = comment;
        item.type = type;
        item.html = html;
        item.dataUid = QString::number(comment->id()) + QLatin1String("-u");
        item.rowKey = item.dataUid;
        return item;
    }

    int append(const CommentItem &row)
    {
        auto *cell = new QStandardItem;
        cell->setData(QVariant::fromValue(row), Qt::UserRole);
        model.appendRow(cell);
        return model.rowCount() - 1;
    }

    void replace(int row, const CommentItem &item)
    {
        model.item(row)->setData(QVariant::fromValue(item), Qt::UserRole);
    }

    CommentItem at(int row) const
    {
        return model.index(row, 0).data(Qt::UserRole).value<CommentItem>();
    }

    // The shape the comments model builds: control bar row, header, the
    // given rows of one comment, editor row.
    void frame(Comment *first, const QVector<CommentItem> &rows)
    {
        append(item(first, CommentItem::TopRow));
        append(item(first, CommentItem::Header));
        for (const CommentItem &row : rows)
            append(row);
        append(item(first, CommentItem::EditorRow));
    }

    QStandardItemModel model;

private:
    QObject m_owner;
    int m_lastId = 0;
};

// Whether some pixel of the area is within tolerance of the colour in each
// channel.
inline bool shows(const QImage &image, const QRect &area, const QColor &color, int tolerance = 24)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) <= tolerance
                && qAbs(c.green() - color.green()) <= tolerance
                && qAbs(c.blue() - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}
