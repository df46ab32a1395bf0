#include "commentplayer.h"

#include "platform/media/mediaplayer.h"

namespace {

CommentPlayerFactory &factory()
{
    static CommentPlayerFactory current;
    return current;
}

} // namespace

void setCommentPlayerFactory(CommentPlayerFactory make)
{
    factory() = std::move(make);
}

MediaPlayer *createCommentPlayer(QObject *parent)
{
    return factory() ? factory()(parent) : new MediaPlayer(parent);
}
