#include "commentplayer.h"

#include "platform/media/mediaplayer.h"

MediaPlayer *createCommentPlayer(const CommentPlayerFactory &factory, QObject *parent)
{
    return factory ? factory(parent) : new MediaPlayer(parent);
}
