#include "commentsmodel.h"

#include "core/globals.h"
#include "entities/commentfile.h"
#include "widgets/delayedpixmap.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QPointer>
#include <QWidget>

namespace {

// The preview of the file's thumbnail; a white placeholder of its medium
// size while there is none, which is not kept in the pixmap cache.
QPixmap previewOf(const CommentFile *file)
{
    const QWidget *window = Globals::instance().mainWindow();
    const double ratio = window ? window->devicePixelRatioF() : 1.0;
    const int side = scaledPx(56);
    QPixmap source = file->thumbnail();
    bool noCache = false;
    if (source.isNull()) {
        QSize size = file->mediumSize();
        if (size.isEmpty())
            size = QSize(side, side);
        source = QPixmap(size);
        source.fill(Qt::white);
        noCache = true;
    }
    return PixmapUtils::avatarPixmap(source, QSize(side, side), QSize(side, side), scaledPx(3), 15,
                                     ratio, Qt::white, noCache);
}

} // namespace

DelayedPixmap *attachmentPreviewPixmap(QObject *context, CommentFile *file)
{
    if (!file)
        return nullptr;
    auto *holder = new DelayedPixmap(context);
    QPointer<DelayedPixmap> guard(holder);
    QObject::connect(file, &EntityBase::dataUpdated, context, [file, guard] {
        if (guard)
            guard->setPixmap(previewOf(file));
    });
    holder->setPixmap(previewOf(file));
    return holder;
}
