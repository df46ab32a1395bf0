// The player widgets of voice-message and video rows: made once per row
// when it comes within a screen of the viewport or on its first paint,
// placed on every paint, reset and deleted with the rows; the rows around
// them by offscreen grab; one voice message at a time.

#include "../widgets/widgetfixtures.h"
#include "commentrowsfixture.h"
#include "fakeplayer.h"
#include "logcapture.h"

#include "comments/commentaudiolabel.h"
#include "comments/commentdelegate.h"
#include "comments/commentplayer.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentrowplayers.h"
#include "comments/commentsview.h"
#include "comments/commentvideolabel.h"
#include "entities/entitycollection.h"
#include "gallery/audioplayercontrolsadv.h"
#include "widgets/formmetrics.h"

#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>

using namespace WidgetFixtures;
namespace Geometry = CommentRowGeometry;

namespace {

QJsonObject mediaFile(int id, bool audio, int duration)
{
    const QJsonObject sizes {{"w", 400}, {"h", 300}};
    return {{"id", id},
            {"is_audio", audio},
            {"duration", duration},
            {"file_name", "clip.mp4"},
            {"audio_wave_form", QJsonArray {10, 60, 120, 40}},
            {"info",
             QJsonObject {
                 {"file", QJsonObject {{"url", "https://files.test/c.mp4"}, {"sizes", sizes}}},
                 {"medium", QJsonObject {{"url", "https://files.test/m.png"}, {"sizes", sizes}}}}}};
}

struct PlayerRows
{
    enum Row { Top, Header, FirstVideo, Voice, SecondVideo, SameUidVoice, Editor };

    // The players of the rows come from players (empty: the real ones).
    explicit PlayerRows(CommentPlayerFactory players = {})
        : delegate(new CommentItemCacheDelegate(&view))
    {
        delegate->setPlayerFactory(std::move(players));
        Comment *comment
            = rows.comment(CommentRows::Me, 1, true,
                           {{"comment_files",
                             QJsonArray {mediaFile(1, false, 125000), mediaFile(2, true, 4000),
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
        [this] {
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }();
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
    QImage paint() { return render(view.viewport()); }
    QRect content(int row) const
    {
        return Geometry::contentRect(view.visualRect(rows.model.index(row, 0)), 1, row,
                                     rows.model.rowCount());
    }

    CommentRows rows;
    CommentsView view;
    CommentItemCacheDelegate *delegate;
};

// A thread taller than its view: a video and a voice message just below the
// viewport, within one screen of it, and a video more than two screens
// down, between rows of text.
struct LongThread
{
    static constexpr int ViewportHeight = 500;

    LongThread()
        : delegate(new CommentItemCacheDelegate(&view))
    {
        Comment *comment
            = rows.comment(CommentRows::Me, 1, true,
                           {{"comment_files",
                             QJsonArray {mediaFile(1, false, 5000), mediaFile(2, true, 4000),
                                         mediaFile(3, false, 5000)}}});
        for (EntityBase *entity : comment->commentFiles()->constList())
            qobject_cast<CommentFile *>(entity)->setThumbnail(
                PaintFixtures::solid(QSize(400, 300), Qt::darkCyan));
        rows.append(CommentRows::item(comment, CommentItem::TopRow));
        rows.append(CommentRows::item(comment, CommentItem::Header));
        texts(comment, 12);
        nearVideo = rows.append(PlayerRows::media(comment, CommentItem::Video, 1, "near-v", false));
        nearVoice = rows.append(PlayerRows::media(comment, CommentItem::Audio, 2, "near-a", false));
        texts(comment, 24);
        farVideo = rows.append(PlayerRows::media(comment, CommentItem::Video, 3, "far-v", false));
        rows.append(CommentRows::item(comment, CommentItem::EditorRow));
        view.setModel(&rows.model);
        view.setItemDelegate(delegate);
        view.resize(columnWidth() + 160, ViewportHeight + 2 * view.frameWidth());
        view.show();
        [this] {
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }();
    }

    void texts(Comment *comment, int count)
    {
        for (int i = 0; i < count; ++i) {
            CommentItem text = CommentRows::item(
                comment, CommentItem::Text,
                QStringLiteral("<div>Line %1</div><div>and a second one</div>").arg(i));
            text.rowKey = text.dataUid = QStringLiteral("t%1").arg(rows.model.rowCount());
            rows.append(text);
        }
    }
    QRect rect(int row) const { return view.visualRect(rows.model.index(row, 0)); }
    QRect content(int row) const
    {
        return Geometry::contentRect(rect(row), 1, row, rows.model.rowCount());
    }
    // Where the video player lies: m(1) right of and below the media
    // rectangle, its right edge on the frame's (as videoRowsByGrab shows).
    QRect videoPlace(int row) const
    {
        const QRect c = content(row);
        const QRect media
            = Geometry::videoMediaRect(Geometry::fitAttachmentSize(c.width(), QSize(400, 300)), c);
        const int m1 = scaledPx(1);
        return QRect(media.topLeft() + QPoint(m1, m1),
                     QPoint(media.right() - m1, media.bottom() + m1));
    }
    // A click on the scroll bar below its handle: a page down.
    void pageDown()
    {
        QScrollBar *bar = view.verticalScrollBar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect below = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarAddPage, bar);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, below.center());
    }
    CommentRows rows;
    CommentsView view;
    CommentItemCacheDelegate *delegate;
    int nearVideo = -1;
    int nearVoice = -1;
    int farVideo = -1;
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
    void madeBeforeTheyScrollIntoView();
    void videoRowsByGrab();
    void voiceRowByGrab();
    void oneVoiceMessageAtATime();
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
    // The voice row is as tall as its player, which is placed at its size
    // hint.
    QCOMPARE(f.view.visualRect(f.rows.model.index(PlayerRows::Voice, 0)).height(),
             voice->height() + scaledPx(10));
    QCOMPARE(voice->size(), voice->sizeHint());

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

// The players of rows within a screen below the viewport are made and put
// in their places before the rows show, those further down are not; the
// rows scrolled into view find them there.
void TestCommentPlayers::madeBeforeTheyScrollIntoView()
{
    LongThread f;
    const int height = f.view.viewport()->height();
    QCOMPARE(height, LongThread::ViewportHeight);
    const auto at = [&f](int row) {
        return QStringLiteral("row %1 at %2..%3")
            .arg(row)
            .arg(f.rect(row).top())
            .arg(f.rect(row).bottom());
    };
    QVERIFY2(f.rect(f.nearVideo).top() >= height, qPrintable(at(f.nearVideo)));
    QVERIFY2(f.rect(f.nearVoice).bottom() < 2 * height, qPrintable(at(f.nearVoice)));
    QVERIFY2(f.rect(f.farVideo).top() >= 3 * height, qPrintable(at(f.farVideo)));

    QTRY_VERIFY(f.delegate->player("near-v") && f.delegate->player("near-a"));
    // The rows have not been painted.
    QVERIFY(!f.delegate->hasRowPixmap(f.nearVideo));
    QPointer<QWidget> video(f.delegate->player("near-v"));
    QPointer<QWidget> voice(f.delegate->player("near-a"));
    QCOMPARE(video->parentWidget(), f.view.viewport());
    QCOMPARE(video->geometry(), f.videoPlace(f.nearVideo));
    QCOMPARE(voice->geometry().topLeft(), f.content(f.nearVoice).topLeft());
    QVERIFY(video->isVisible() && voice->isVisible());
    // Nothing more comes while the view stays where it is.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(!f.delegate->player("far-v"));

    f.pageDown();
    const QRect shown = f.view.viewport()->rect();
    QVERIFY2(shown.contains(f.rect(f.nearVideo)) && shown.contains(f.rect(f.nearVoice)),
             qPrintable(at(f.nearVideo) + ", " + at(f.nearVoice)));
    QTRY_VERIFY(f.delegate->hasRowPixmap(f.nearVideo));
    QCOMPARE(f.delegate->player("near-v"), video.data());
    QCOMPARE(f.delegate->player("near-a"), voice.data());
    QCOMPARE(video->geometry(), f.videoPlace(f.nearVideo));
    QCOMPARE(voice->geometry().topLeft(), f.content(f.nearVoice).topLeft());
    // On screen: the thumbnail in the player's place, the voice message's
    // play button in its bar.
    const QImage image = render(f.view.viewport());
    keepArtefact(image, "made-before-scrolled-in");
    const QRect row = f.rect(f.nearVideo);
    const QRect thumb = PaintFixtures::inkBox(image.copy(row), [](const QColor &colour) {
                            return near(colour, Qt::darkCyan, 6);
                        }).translated(row.topLeft());
    const QRect placed = video->geometry();
    QVERIFY2(qAbs(thumb.left() - placed.left()) <= 1 && qAbs(thumb.right() - placed.right()) <= 1
                 && qAbs(thumb.top() - placed.top()) <= 1
                 && qAbs(thumb.bottom() - placed.bottom()) <= 1,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(thumb.x())
                            .arg(thumb.y())
                            .arg(thumb.width())
                            .arg(thumb.height())));
    QVERIFY(shows(image, voice->geometry(), Qt::black, 10));
}

namespace {

const QColor sheetWhite(Qt::white);
const QColor thumbnailColour(Qt::darkCyan);
const QColor frameGrey(0xde, 0xde, 0xde);
const QColor captionBand(0xfb, 0xfb, 0xfb);

bool allOf(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 2)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(image.pixelColor(x, y), colour, tolerance))
                return false;
    return !area.isEmpty();
}

} // namespace

// A video narrower than the content: its frame and caption band are as wide
// as the video, the sheet (no backdrop) shows beside it, and the player with
// its thumbnail lies m(1) right of and below the media rectangle, all four
// corners rounded without a caption, the top two with one.
void TestCommentPlayers::videoRowsByGrab()
{
    PlayerRows f;
    const QImage image = f.paint();
    keepArtefact(image, "video-rows");
    const int m1 = scaledPx(1);
    for (const int row : {int(PlayerRows::FirstVideo), int(PlayerRows::SecondVideo)}) {
        const bool caption = row == PlayerRows::SecondVideo;
        const QString which = caption ? "captioned" : "plain";
        const QRect c = f.content(row);
        const QRect media
            = Geometry::videoMediaRect(Geometry::fitAttachmentSize(c.width(), QSize(400, 300)), c);
        QVERIFY2(media.width() < c.width() - 40, qPrintable(which));
        const QRect player = media.translated(m1, m1);
        auto *label = qobject_cast<CommentVideoLabel *>(f.delegate->player(caption ? "v2" : "v1"));
        QVERIFY(label);
        // Its right edge is the frame's: the framed thumbnail is m(2)
        // narrower than the video.
        QCOMPARE(label->geometry(),
                 QRect(player.topLeft(), QPoint(media.right() - m1, player.bottom())));
        // The thumbnail fills the player, its corners cut by the mask.
        const QRect thumb = PaintFixtures::inkBox(image.copy(c), [](const QColor &colour) {
                                return near(colour, thumbnailColour, 6);
                            }).translated(c.topLeft());
        QVERIFY2(qAbs(thumb.left() - player.left()) <= 1
                     && qAbs(thumb.right() - label->geometry().right()) <= 1,
                 qPrintable(which));
        // (The mask's edge lies 1.5 pixels inside the label.)
        QVERIFY2(qAbs(thumb.top() - player.top()) <= 1
                     && qAbs(thumb.bottom() - player.bottom()) <= 1,
                 qPrintable(which));
        QVERIFY(!near(image.pixelColor(player.topLeft()), thumbnailColour, 6));
        QCOMPARE(near(image.pixelColor(player.bottomLeft() + QPoint(1, -1)), thumbnailColour, 6),
                 caption);
        // Beside the video the sheet: no backdrop across the content.
        const QRect left(QPoint(c.left() + 2, media.top()),
                         QPoint(media.left() - 3, media.bottom()));
        const QRect right(QPoint(media.right() + m1 + 3, media.top()),
                          QPoint(c.right() - 2, media.bottom()));
        QVERIFY2(allOf(image, left, sheetWhite) && allOf(image, right, sheetWhite),
                 qPrintable(which));
        const int below = player.bottom() + 4;
        if (!caption) {
            QVERIFY(allOf(image, QRect(media.left(), below, media.width(), 3), sheetWhite));
            continue;
        }
        // The caption band under the player, as wide as the frame, with the
        // frame's border down its sides and along its bottom.
        const int bandBottom = c.bottom() - scaledPx(15);
        QVERIFY(allOf(image,
                      QRect(QPoint(media.left() + 4, below), QPoint(media.left() + 12, below + 4)),
                      captionBand));
        QVERIFY(allOf(
            image, QRect(QPoint(media.right() - 12, below), QPoint(media.right() - 4, below + 4)),
            captionBand));
        QVERIFY(near(image.pixelColor(media.left() + m1, below + 2), frameGrey, 12));
        QVERIFY(near(image.pixelColor(media.right() - m1, below + 2), frameGrey, 12));
        QVERIFY(near(image.pixelColor(media.center().x(), bandBottom - m1), frameGrey, 12));
        QVERIFY(allOf(image, QRect(media.left() - 6, below, 3, 4), sheetWhite));
        QVERIFY(allOf(image, QRect(media.center().x(), bandBottom + 2, 3, 3), sheetWhite));
        // Its text m(20) in, m(10) below the video.
        const QRect band(QPoint(media.left() + 4, player.bottom() + 1),
                         QPoint(media.right() - 4, bandBottom - 3));
        const QRect ink = PaintFixtures::inkBox(image.copy(band), [](const QColor &colour) {
                              return colour.red() < 100 && colour.green() < 100;
                          }).translated(band.topLeft());
        QVERIFY(!ink.isEmpty());
        QVERIFY2(qAbs(ink.left() - (media.left() + scaledPx(20))) <= 2,
                 qPrintable(QString::number(ink.left())));
        QVERIFY(ink.top() >= media.bottom() + scaledPx(10) - 1);
    }
}

// The voice message's bar at the content's top-left; the rest of the row is
// its sheet.
void TestCommentPlayers::voiceRowByGrab()
{
    PlayerRows f;
    const QImage image = f.paint();
    keepArtefact(image, "voice-row");
    auto *voice = qobject_cast<CommentAudioLabel *>(f.delegate->player("a"));
    QVERIFY(voice);
    const QRect row = f.view.visualRect(f.rows.model.index(PlayerRows::Voice, 0));
    const QRect c = f.content(PlayerRows::Voice);
    const QRect bar = voice->geometry();
    QCOMPARE(bar.topLeft(), c.topLeft());
    QVERIFY(row.contains(bar));
    // The play button's black disc is in the bar; nothing else is drawn in
    // the column.
    QVERIFY(shows(image, bar, Qt::black, 10));
    const QRect band = Geometry::columnBand(row);
    const QRect ink = PaintFixtures::inkBox(image.copy(band), [](const QColor &colour) {
                          return !near(colour, sheetWhite, 2);
                      }).translated(band.topLeft());
    QVERIFY2(bar.contains(ink),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
}

// Starting or resuming one voice message pauses the one that plays; the
// players made again after a rebuild keep that.
void TestCommentPlayers::oneVoiceMessageAtATime()
{
    QStringList calls;
    PlayerRows f([&calls](QObject *parent) {
        auto *player = new FakePlayer(parent, &calls);
        player->setFile(QStringLiteral("/fetched/voice.ogg")); // nothing to fetch
        return player;
    });
    Comment *other = f.rows.comment(CommentRows::Other, 1, true,
                                    {{"comment_files", QJsonArray {mediaFile(4, true, 3000)}}});
    auto *cell = new QStandardItem;
    cell->setData(QVariant::fromValue(PlayerRows::media(other, CommentItem::Audio, 4, "b", false)),
                  Qt::UserRole);
    f.rows.model.insertRow(PlayerRows::Editor, cell);
    for (int round = 0; round < 2; ++round) {
        // A rebuild: caches and players go.
        f.delegate->clearCache();
        f.view.doItemsLayout();
        f.paint();
        auto *first = qobject_cast<CommentAudioLabel *>(f.delegate->player("a"));
        auto *second = qobject_cast<CommentAudioLabel *>(f.delegate->player("b"));
        QVERIFY(first && second);
        const auto press = [](CommentAudioLabel *label) {
            emit label->controls()->playStopRequested();
            auto *player = static_cast<FakePlayer *>(label->player());
            if (player->state() == PlayerState::Stopped)
                player->begin();
            return player;
        };
        FakePlayer *a = press(first);
        QCOMPARE(a->state(), PlayerState::Playing);
        FakePlayer *b = press(second);
        QCOMPARE(b->state(), PlayerState::Playing);
        QCOMPARE(a->state(), PlayerState::Paused);
        press(first); // resumes the first, pausing the second
        QCOMPARE(a->state(), PlayerState::Playing);
        QCOMPARE(b->state(), PlayerState::Paused);
        press(first); // a pause starts nothing else
        QCOMPARE(a->state(), PlayerState::Paused);
        QCOMPARE(b->state(), PlayerState::Paused);
    }
    f.delegate->deletePlayers();
}

QTEST_MAIN(TestCommentPlayers)
#include "tst_commentplayers.moc"
