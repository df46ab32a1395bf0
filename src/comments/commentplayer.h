#pragma once

#include <functional>

class MediaPlayer;
class QObject;

// Where the voice-message and video players of the comments and of the
// editor's previews come from. Tests put in players of their own; an empty
// factory brings back the real one.
using CommentPlayerFactory = std::function<MediaPlayer *(QObject *parent)>;
void setCommentPlayerFactory(CommentPlayerFactory factory);
MediaPlayer *createCommentPlayer(QObject *parent);
