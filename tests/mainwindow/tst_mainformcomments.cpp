// The main form's answers to the comment rows: read marks, section stars
// with the task's star, replies, pictures, videos and links, against the
// fake service.

#include "../comments/mediafixtures.h"
#include "formfixture.h"
#include "formonservice.h"
#include "formsession.h"
#include "logcapture.h"

#include "comments/baseeditor.h"
#include "comments/commentdelegate.h"
#include "comments/commentsview.h"
#include "comments/commentvideolabel.h"
#include "comments/inlinevideo.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "gallery/displayimage.h"
#include "gallery/displayvideo.h"
#include "mainwindow/mainform.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/mediarenderer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScreen>
#include <QSettings>

#include <memory>

using namespace FormFixture;

namespace {

const QString kEmail = QStringLiteral("cora@example.com");

// Takes the URLs the desktop would have opened.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

QList<DisplayVideo *> videoViewers()
{
    QList<DisplayVideo *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *viewer = qobject_cast<DisplayVideo *>(widget))
            found.append(viewer);
    }
    return found;
}

} // namespace

class TestMainFormComments : public QObject, private FormOnService
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readMark();
    void sectionStarsFollowTheTask();
    void replyAndPicture();
    void videoPlaysFullScreen();
    void videoViewerOutlivesTheForm();
    void links_data();
    void links();

private:
    CommentItem rowOf(int commentId, int type) const;
    // A video row for the seeded clip on the files route.
    CommentItem videoRow();
    // The video labels that the form made itself (the view's own sit in
    // its viewport).
    QList<CommentVideoLabel *> formVideoLabels() const
    {
        return m_form->findChildren<CommentVideoLabel *>(QString(), Qt::FindDirectChildrenOnly);
    }
    QStringList calls(const QString &prefix);

    CommentItemCacheDelegate *m_delegate = nullptr;
    std::unique_ptr<CommentFile> m_clip;
};

void TestMainFormComments::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    registerFonts();
    useFontPixelSize(15);
}

void TestMainFormComments::init()
{
    QVERIFY2(openService(), qPrintable(m_service.errorString()));
    Globals &globals = Globals::instance();
    globals.options()->currentUser().fromJson(
        QJsonObject {{"id", 101}, {"name", "Ada Example"}, {"email", kEmail}, {"role", "owner"}});
    globals.projects()->setFromJsonArray(
        QJsonDocument::fromJson(
            R"([{"id": 201, "id_company": 11, "name": "Website", "position": 1}])")
            .array());
    globals.tickets()->setFromJsonArray(
        QJsonDocument::fromJson(
            R"([{"id": 301, "number": 7, "name": "Fix login", "id_project": 201,
             "unread_events": 2}])")
            .array());
    QSettings().setValue(QStringLiteral("Authentication/last_email"), kEmail);
    makeForm(kEmail);
    QVERIFY(connectSocket());

    auto *view = m_form->findChild<CommentsView *>("commentsView");
    QVERIFY(view);
    m_delegate = qobject_cast<CommentItemCacheDelegate *>(view->itemDelegate());
    QVERIFY(m_delegate);
    m_form->onEnterTicketCommentsById(301);
    QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount() > 4, 10000);
    QVERIFY(FormSession::waitForRequests(m_form.get()));
    m_service.clearRequests();
}

void TestMainFormComments::cleanup()
{
    closeForm();
    m_clip.reset();
}

CommentItem TestMainFormComments::rowOf(int commentId, int type) const
{
    const QAbstractItemModel *model = m_form->findChild<CommentsView *>("commentsView")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const CommentItem item = model->index(row, 0).data(Qt::UserRole).value<CommentItem>();
        if (item.comment && item.comment->id() == commentId && item.type == type)
            return item;
    }
    return CommentItem();
}

// "METHOD path body" of the recorded requests whose path starts so.
QStringList TestMainFormComments::calls(const QString &prefix)
{
    return requestLines(m_service, [&prefix](const QJsonObject &request) {
        return request.value("path").toString().startsWith(prefix);
    });
}

void TestMainFormComments::readMark()
{
    const CommentItem item = rowOf(401, CommentItem::Text);
    QVERIFY(item.comment);
    QVERIFY(!item.comment->isRead());
    QSignalSpy updated(item.comment, &EntityBase::dataUpdated);
    emit m_delegate->commentRead(item);
    QTRY_COMPARE_WITH_TIMEOUT(calls("/events"),
                              QStringList {R"(PUT /events/read-by-comment {"id_comment":"401"})"},
                              10000);
    QTRY_VERIFY(item.comment->isRead());
    QVERIFY(updated.count() >= 1);
    QCOMPARE(Globals::instance().ticketById(301)->unreadEvents(), 1);
}

void TestMainFormComments::sectionStarsFollowTheTask()
{
    // Comment 402 has two starred sections; the task is not starred.
    const CommentItem first = rowOf(401, CommentItem::Text);
    QVERIFY(first.comment);
    QVERIFY(!Globals::instance().ticketById(301)->isStarred());
    emit m_delegate->commentStar(first);
    // The first starred section stars the task.
    QTRY_VERIFY_WITH_TIMEOUT(
        calls("/issues").contains(R"(PUT /issues/starred {"is_starred":true})"), 10000);
    // The starred task is looked up in the list again and its comments read
    // again: the rows are new.
    QTest::qWait(500);
    QCOMPARE(calls("/comments/starred-section").size(), 1);
    QVERIFY(calls("/comments/starred-section").first().contains("\"is_starred\":true"));
    QTRY_VERIFY(rowOf(401, CommentItem::Text).comment->hasSection(first.dataUid));

    // Unstarring it again leaves the two of comment 402: the task keeps its star.
    m_service.clearRequests();
    emit m_delegate->commentStar(rowOf(401, CommentItem::Text));
    QTRY_COMPARE_WITH_TIMEOUT(calls("/comments/starred-section").size(), 1, 10000);
    QTRY_VERIFY(!rowOf(401, CommentItem::Text).comment->hasSection(first.dataUid));
    QTest::qWait(300);
    QVERIFY(!calls("/issues").join(QLatin1Char('\n')).contains(QLatin1String("PUT")));
}

void TestMainFormComments::replyAndPicture()
{
    const CommentItem item = rowOf(401, CommentItem::Text);
    auto *editor = qobject_cast<BaseEditor *>(Globals::instance().commentEditor());
    QVERIFY(editor);
    QVERIFY(!editor->isReplyMode());
    emit m_delegate->commentReply(item);
    QVERIFY(editor->isReplyMode());

    Comment *withFiles = rowOf(402, CommentItem::Text).comment;
    QVERIFY(withFiles);
    CommentItem picture;
    picture.comment = withFiles;
    picture.type = CommentItem::Image;
    picture.file = qobject_cast<CommentFile *>(withFiles->commentFiles()->entityById(901));
    QVERIFY(picture.file);
    emit m_delegate->commentItemContentActivate(picture);
    auto *viewer = m_form->findChild<DisplayImage *>();
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QString("mock"));
    viewer->close();
    // Another kind of row opens nothing.
    picture.type = CommentItem::Text;
    emit m_delegate->commentItemContentActivate(picture);
    QTRY_COMPARE(m_form->findChildren<DisplayImage *>().size(), 0);
}

CommentItem TestMainFormComments::videoRow()
{
    const QJsonObject json = MediaFixtures::seededFile(m_service, 906);
    m_clip = std::make_unique<CommentFile>();
    m_clip->fromJson(json);
    CommentItem video = rowOf(401, CommentItem::Text);
    video.type = CommentItem::Video;
    video.file = m_clip.get();
    return video;
}

// A video opened from its row plays in a full-screen viewer through a label
// that is never shown; the label and its player go with the viewer, every
// time.
void TestMainFormComments::videoPlaysFullScreen()
{
    const CommentItem video = videoRow();
    QVERIFY(video.file && video.file->fileUrl().endsWith("/files/clip.mp4"));
    for (int round = 0; round < 2; ++round) {
        emit m_delegate->commentItemContentActivate(video);
        QCOMPARE(formVideoLabels().size(), 1);
        QPointer<CommentVideoLabel> label = formVideoLabels().first();
        QVERIFY(label->isHidden());
        QCOMPARE(label->fileUrl(), video.file->fileUrl());
        QCOMPARE(videoViewers().size(), 1);
        QPointer<DisplayVideo> viewer = videoViewers().first();
        QPointer<MediaPlayer> player = label->video()->player();
        QVERIFY(player);
        QCOMPARE(viewer->player(), player.data());
        QScreen *screen = viewer->screen();
        QVERIFY(screen);
        // It covers the screen (the picture's minimum size may reach
        // beyond the small offscreen screen).
        QVERIFY(viewer->geometry().contains(screen->geometry()));
        QSignalSpy started(player.data(), &MediaPlayer::started);
        QVERIFY(started.count() > 0 || started.wait(30000));
        // The picture arrives in the viewer, not in the hidden label.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->renderer()->frame().isNull(), 30000);
        if (round == 0)
            keepPicture(*viewer, "tst_mainformcomments", "video-full-screen");
        viewer->close();
        QTRY_VERIFY(!viewer);
        QTRY_VERIFY(!label);
        QVERIFY(!player);
        QCOMPARE(formVideoLabels().size(), 0);
    }
    // Another kind of row opens no viewer.
    CommentItem voice = video;
    voice.type = CommentItem::Audio;
    emit m_delegate->commentItemContentActivate(voice);
    QCOMPARE(formVideoLabels().size(), 0);
    QCOMPARE(videoViewers().size(), 0);
}

// The form goes while its video plays full screen: the viewer lets go of
// the player and goes too (under the address sanitizer).
void TestMainFormComments::videoViewerOutlivesTheForm()
{
    emit m_delegate->commentItemContentActivate(videoRow());
    QCOMPARE(videoViewers().size(), 1);
    QPointer<DisplayVideo> viewer = videoViewers().first();
    QPointer<MediaPlayer> player = viewer->player();
    QVERIFY(player);
    QSignalSpy started(player.data(), &MediaPlayer::started);
    QVERIFY(started.count() > 0 || started.wait(30000));
    m_form.reset();
    QVERIFY(!player);
    QVERIFY(!viewer || !viewer->player());
    QTRY_VERIFY(!viewer);
}

void TestMainFormComments::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://a.test/?x=1&y=2" << true;
    QTest::newRow("http") << "http://a.test/page" << true;
    QTest::newRow("mail") << "mailto:bob@example.test" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("no scheme") << "a.test/page" << false;
    QTest::newRow("custom handler") << "tavo-evil://run" << false;
}

void TestMainFormComments::links()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    UrlRecorder recorder;
    const QStringList schemes {"http", "https", "mailto", "file", "javascript", "tavo-evil"};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    LogCapture log;
    emit m_delegate->commentHyperlinkActivated(link);
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    if (opened) {
        QCOMPARE(recorder.opened, QList<QUrl> {QUrl(link)});
    } else {
        QCOMPARE(recorder.opened, QList<QUrl>());
        QVERIFY(log.contains("refused a link"));
    }
}

int main(int argc, char **argv)
{
    // No sound device in the tests.
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    QApplication app(argc, argv);
    TestMainFormComments test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainformcomments.moc"
