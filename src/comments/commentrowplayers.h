#pragma once

#include "comments/commentplayer.h"
#include "comments/roundedmasktable.h"

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class CommentFile;
class CommentRowPixmaps;
class CommentRowsView;
class QRect;
class QWidget;
struct CommentItem;
struct CommentRowPaint;

// The player widgets over the voice-message and video rows: made when their
// row comes within a screen of the viewport, or at the latest on its first
// paint, kept per row key in the hash it is given, placed on every paint,
// reset and deleted with the rows.
class CommentRowPlayers : public QObject
{
public:
    // The view whose rows the players sit on, read at each use; null when
    // the delegate is not a comment view's.
    using ViewOf = std::function<CommentRowsView *()>;

    // players: the delegate's player widgets by row key, children of the
    // view's viewport; a new video player drops its row's pixmap from
    // pixmaps, so that the row is rendered again around it.
    CommentRowPlayers(QHash<QString, QWidget *> &players, const CommentRowPixmaps &pixmaps,
                      ViewOf view);

    // What makes the media players of the labels made from here on; empty:
    // the real one.
    void setPlayerFactory(CommentPlayerFactory factory) { m_factory = std::move(factory); }
    QWidget *player(const QString &rowKey) const { return m_players.value(rowKey); }

    // The row's player, made unless made before, put in its place: a voice
    // message's at the content's top left, a video's on its media rectangle.
    void placeAudio(const CommentRowPaint &p) const;
    void placeVideo(const CommentRowPaint &p, const QRect &media) const;
    // Asks for the players near the viewport to be made once the paints
    // under way are done.
    void prepareSoon() const;
    // Makes the player of the voice or video row nearest to the viewport,
    // within its height above or below it, that has none yet; one per
    // call, and calls again while more are missing. Runs after paints, so
    // that a row scrolled into view finds its player made and placed.
    void prepare() const;
    // A row changed: the next preparing walks the rows again.
    void forgetPrepared() { m_prepared = {}; }
    // A video playing full screen stops and closes its viewer.
    void resetVideos() const;
    // Deletes every player widget and forgets them.
    void deleteAll();

private:
    struct PreparedView
    {
        int scrollValue = 0;
        QSize viewport;
        int rowCount = -1;
    };

    // The row without a player nearest to the viewport, and how many such
    // rows lie within its height above or below it.
    CommentRowPaint nearestWithoutPlayer(CommentRowsView *view, int *missing) const;
    bool needsPlayer(const CommentItem &item, int contentWidth) const;

    QHash<QString, QWidget *> &m_players;
    const CommentRowPixmaps &m_pixmaps;
    ViewOf m_view;
    CommentPlayerFactory m_factory;
    // The rounded masks of the video players, shared by them.
    std::shared_ptr<RoundedMaskTable> m_videoMasks = std::make_shared<RoundedMaskTable>();
    // Started by paints; runs prepare once they are done.
    mutable QTimer m_prepareTimer;
    // The scroll position, viewport size and row count at which prepare
    // last found every player made; forgotten with the players and with a
    // changed row.
    mutable PreparedView m_prepared;
};

// A video's length in milliseconds as minutes and seconds, "%1:%2", both
// with two digits at least (minutes are not capped).
QString videoDurationText(int milliseconds);
// The side of a video's play icon in a media rectangle of that size.
int videoPlayIconSide(const QSize &media);
