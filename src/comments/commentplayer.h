#pragma once

#include <functional>

class MediaPlayer;
class QObject;

// Where the voice-message and video players of the comments and of the
// editor's previews come from: each label holds one, given by whoever makes
// the label (the comments delegate hands on its own). Tests put in players
// of their own; an empty factory makes the real one.
using CommentPlayerFactory = std::function<MediaPlayer *(QObject *parent)>;
MediaPlayer *createCommentPlayer(const CommentPlayerFactory &factory, QObject *parent);
