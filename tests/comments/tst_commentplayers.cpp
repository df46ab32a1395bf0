// The player widgets of voice-message and video rows: made once per row on
// its first paint, placed on every paint, reset and deleted with the rows.

#include "commentrowsfixture.h"
#include "logcapture.h"
#include "../widgets/widgetfixtures.h"

#include "comments/commentaudiolabel.h"
#include "comments/commentdelegate.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentsview.h"
#include "comments/commentvideolabel.h"
#include "entities/entitycollection.h"
#include "widgets/formmetrics.h"

#include <QPointer>

using namespace WidgetFixtures;
namespace Geometry = CommentRowGeometry;

namespace {

QJsonObject mediaFile(int id, bool audio, int duration)
{
    const QJsonObject sizes {{"w", 400}, {"h", 300}};
    return {{"id", id}, {"is_audio", audio}, {"duration", duration}, {"file_name", "clip.mp4"},
            {"audio_wave_form", QJsonArray {10, 60, 120, 40}},
            {"info", QJsonObject {{"file", QJsonObject {{"url", "https://files.test/c.mp4"},
                                                        {"sizes", sizes}}},
                                  {"medium", QJsonObject {{"url", "https://files.test/m.png"},
                                                          {"sizes", sizes}}}}}};
}

struct PlayerRows
{
    enum Row { Top, Header, FirstVideo, Voice, SecondVideo, SameUidVoice, Editor };

    PlayerRows()
        : delegate(new CommentItemCacheDelegate(&view))
    {
        Comment *comment = rows.comment(
            CommentRows::Me, 1, true,
            {{"comment_files", QJsonArray {mediaFile(1, false, 125000), mediaFile(2, true, 4000),
                                           mediaFile(3, false, 3725000)}}});
        for (EntityBase *entity : comment->commentFiles()->constList())
            qobject_cast<CommentFile *>(entity)->setThumbnail(
                PaintFixtures::solid(QSize(400, 300), Qt::darkCyan));
        rows.append(CommentRows::item(comment, CommentItem::TopRow));
        rows.append(CommentRows::item(comment, CommentItem::Header));
        rows.append(media(comment, CommentItem::Video, 1, "v1", false));
        rows.append(media(comment, CommentItem::Audio, 2, "a", false));
        rows.append(media(comment, CommentItem::Video, 3, "v2", true));
        // The same section uid again: a row of its own, with a player of its own.
        CommentItem again = media(comment, CommentItem::Audio, 2, "a", false);
        again.rowKey = "a-again";
        rows.append(again);
        rows.append(CommentRows::item(comment, CommentItem::EditorRow));
        view.setModel(&rows.model);
        view.setItemDelegate(delegate);
        view.resize(columnWidth() + 160, 1400);
        view.show();
        [this] { QVERIFY(QTest::qWaitForWindowExposed(&view)); }();
    }

    static CommentItem media(Comment *comment, int type, int fileId, const QString &uid,
                             bool caption)
    {
        CommentItem item = CommentRows::item(comment, type,
                                             caption ? "<div class=\"bu-video-comment\">Seen "
                                                       "from above</div>"
                                                     : QString());
        item.file = qobject_cast<CommentFile *>(comment->commentFiles()->entityById(fileId));
        item.dataUid = uid;
        item.rowKey = uid;
        item.hasCaption = caption;
        item.endsTextRun = true;
        return item;
    }
    void paint() { render(view.viewport()); }
    QRect content(int row) const
    {
        return Geometry::contentRect(view.visualRect(rows.model.index(row, 0)), 1, row,
                                     rows.model.rowCount());
    }

    CommentRows rows;
    CommentsView view;
    CommentItemCacheDelegate *delegate;
};

} // namespace

class TestCommentPlayers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void durations_data();
    void durations();
    void playIconSides_data();
    void playIconSides();
    void madeOnceAndPlaced();
    void clearCacheResetsThenDeletes();
};

void TestCommentPlayers::durations_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("2 min 5 s") << 125000 << "02:05";
    QTest::newRow("1 h 2 min 5 s") << 3725000 << "62:05";
    QTest::newRow("nothing") << 0 << "00:00";
    QTest::newRow("just under a minute") << 59999 << "00:59";
}

void TestCommentPlayers::durations()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(videoDurationText(ms), text);
}

void TestCommentPlayers::playIconSides_data()
{
    QTest::addColumn<QSize>("media");
    QTest::addColumn<int>("side");
    QTest::newRow("400x300") << QSize(400, 300) << 100;
    QTest::newRow("120x90") << QSize(120, 90) << 45;
    QTest::newRow("tall 90x400") << QSize(90, 400) << 45;
}

void TestCommentPlayers::playIconSides()
{
    QFETCH(QSize, media);
    QFETCH(int, side);
    QCOMPARE(scaledPx(100), 100);
    QCOMPARE(videoPlayIconSide(media), side);
}

void TestCommentPlayers::madeOnceAndPlaced()
{
    PlayerRows f;
    // Showing the view painted it once already.
    f.delegate->deletePlayers();
    LogCapture log;
    f.paint();
    QCOMPARE(log.count("lazy-creating video player"), 2);
    QCOMPARE(log.count("lazy-creating audio player"), 2);
    auto *first = qobject_cast<CommentVideoLabel *>(f.delegate->player("v1"));
    auto *second = qobject_cast<CommentVideoLabel *>(f.delegate->player("v2"));
    auto *voice = qobject_cast<CommentAudioLabel *>(f.delegate->player("a"));
    QVERIFY(first && second && voice);
    QVERIFY(qobject_cast<CommentAudioLabel *>(f.delegate->player("a-again")) != voice);
    QCOMPARE(first->parentWidget(), f.view.viewport());
    QCOMPARE(first->roundedCorners(), 15);
    QCOMPARE(second->roundedCorners(), 3);
    QCOMPARE(first->durationText(), QString("02:05"));
    QCOMPARE(second->durationText(), QString("62:05"));
    // The player lies on the video's frame, m(1) right of and below it.
    const QRect c = f.content(PlayerRows::FirstVideo);
    const QSize fitted = Geometry::fitAttachmentSize(c.width(), QSize(400, 300));
    const QRect media = Geometry::videoMediaRect(fitted, c);
    // (The label keeps its width within its picture's natural width.)
    QCOMPARE(first->geometry().topLeft(), media.topLeft() + QPoint(scaledPx(1), scaledPx(1)));
    QCOMPARE(first->geometry().height(), media.height());
    QVERIFY(qAbs(first->geometry().width() - media.width()) <= 2);
    // At the content's top-left (its own minimum size may widen it).
    QCOMPARE(voice->geometry().topLeft(), f.content(PlayerRows::Voice).topLeft());
    // The voice row is as tall as its player.
    QCOMPARE(f.view.visualRect(f.rows.model.index(PlayerRows::Voice, 0)).height(),
             voice->sizeHint().height() + scaledPx(10));

    log.clear();
    f.paint();
    QCOMPARE(log.count("lazy-creating"), 0);
    QCOMPARE(f.delegate->player("v1"), first);

    QPointer<QWidget> gone(first);
    f.delegate->deletePlayers();
    QVERIFY(!gone);
    f.paint();
    QCOMPARE(log.count("lazy-creating video player"), 2);
    QVERIFY(f.delegate->player("v1"));
}

void TestCommentPlayers::clearCacheResetsThenDeletes()
{
    PlayerRows f;
    f.paint();
    QStringList events;
    for (const QString &key : QStringList {"v1", "v2", "a"}) {
        QWidget *player = f.delegate->player(key);
        QVERIFY(player);
        connect(player, &QObject::destroyed, this, [&events, key] { events << "deleted " + key; });
        if (auto *video = qobject_cast<CommentVideoLabel *>(player))
            connect(video, &CommentVideoLabel::resetOnUpdate, this,
                    [&events, key] { events << "reset " + key; });
    }
    QVERIFY(f.delegate->hasRowPixmap(PlayerRows::Voice));
    f.delegate->clearCache();
    const auto asSet = [](const QStringList &list) {
        return QSet<QString>(list.cbegin(), list.cend());
    };
    // Both videos are reset before any player goes.
    QCOMPARE(events.size(), 5);
    QCOMPARE(asSet(events.mid(0, 2)), (QSet<QString> {"reset v1", "reset v2"}));
    QCOMPARE(asSet(events.mid(2)), (QSet<QString> {"deleted v1", "deleted v2", "deleted a"}));
    QVERIFY(!f.delegate->player("v1"));
    for (int row = 0; row < f.rows.model.rowCount(); ++row)
        QVERIFY(!f.delegate->hasRowPixmap(row) && !f.delegate->hasRowHeight(row));
}

QTEST_MAIN(TestCommentPlayers)
#include "tst_commentplayers.moc"
