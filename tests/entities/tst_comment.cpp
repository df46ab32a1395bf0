#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/imagedownloader.h"
#include "fakeservice.h"
#include "picturefixture.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace picturefixture;

namespace {

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A comment as the service sends it, with two attachments and two sections.
const QByteArray kComment = R"({
    "id": 402, "id_issue": 301, "id_user": 101, "type": "simple", "depth": 2,
    "text": "<p>See the mock-up.</p>", "author_name": "Ada Example", "author_avatar": "",
    "is_read": false, "dta_create": "2024-03-05 10:05:00", "is_active": true,
    "seen_by": [{"id_user": 102}], "sections": ["sec-a", "sec-b"],
    "comment_files": [
        {"id": 901, "file_name": "mock.png", "base_name": "mock"},
        {"id": 902, "file_name": "notes.txt", "base_name": "notes"}
    ]
})";

using CommentGetter = std::function<QVariant(const Comment &)>;
using FileGetter = std::function<QVariant(const CommentFile &)>;

template<typename T> CommentGetter get(T (Comment::*getter)() const)
{
    return [getter](const Comment &c) {
        return QVariant::fromValue((c.*getter)());
    };
}

template<typename T> FileGetter get(T (CommentFile::*getter)() const)
{
    return [getter](const CommentFile &f) {
        return QVariant::fromValue((f.*getter)());
    };
}

int id(const Comment &c)
{
    return c.id();
}

} // namespace

Q_DECLARE_METATYPE(CommentGetter)
Q_DECLARE_METATYPE(FileGetter)

// Comments and attachments keep the service's object whole: the getters read
// it strictly (a value of another JSON type counts as absent), the cached
// form is that object, and attachment changes travel up as the comment's own
// change and then as its row's change in the collection.
class TestComment : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyComment();
    void commentGetters_data();
    void commentGetters();
    void sections();
    void refillReplacesSectionsAndFiles();
    void readFlagGoesIntoTheCache();
    void attachmentsInOrder();
    void clearResetsAttachments();
    void cachedForm_data();
    void cachedForm();
    void fileGetters_data();
    void fileGetters();
    void fileCachedForm();
    void thumbnailTravelsUp();
    void avatar();
    void avatarDownload();

private:
    FakeService m_service;
};

void TestComment::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

void TestComment::emptyComment()
{
    Comment comment;
    QCOMPARE(comment.metaObject()->className(), "Comment");
    QCOMPARE(comment.id(), -1);
    QCOMPARE(comment.depth(), 1);
    QCOMPARE(comment.idIssue(), -1);
    QVERIFY(comment.authorAvatar().isNull());
    QCOMPARE(comment.commentFiles()->constList().size(), 0);
    QVERIFY(comment.commentFiles()->parent() == nullptr);
    QCOMPARE(CommentFile().metaObject()->className(), "CommentFile");
}

void TestComment::commentGetters_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<CommentGetter>("getter");
    QTest::addColumn<QVariant>("expected");

    const CommentGetter type = get(&Comment::type);
    QTest::newRow("type missing") << QByteArray("{}") << type << QVariant(0);
    QTest::newRow("type simple") << QByteArray(R"({"type": "simple"})") << type << QVariant(1);
    QTest::newRow("type system") << QByteArray(R"({"type": "system"})") << type << QVariant(2);
    QTest::newRow("type Simple") << QByteArray(R"({"type": "Simple"})") << type << QVariant(0);
    QTest::newRow("type SYSTEM") << QByteArray(R"({"type": "SYSTEM"})") << type << QVariant(0);
    QTest::newRow("type number") << QByteArray(R"({"type": 1})") << type << QVariant(0);

    const CommentGetter depth = get(&Comment::depth);
    QTest::newRow("depth missing") << QByteArray("{}") << depth << QVariant(1);
    QTest::newRow("depth") << QByteArray(R"({"depth": 3})") << depth << QVariant(3);
    QTest::newRow("depth text") << QByteArray(R"({"depth": "3"})") << depth << QVariant(1);
    QTest::newRow("depth fraction") << QByteArray(R"({"depth": 2.5})") << depth << QVariant(1);

    QTest::newRow("id") << QByteArray(R"({"id": 7})") << CommentGetter(id) << QVariant(7);
    QTest::newRow("id text") << QByteArray(R"({"id": "7"})") << CommentGetter(id) << QVariant(-1);
    QTest::newRow("id_issue missing") << QByteArray("{}") << get(&Comment::idIssue) << QVariant(-1);
    QTest::newRow("id_issue") << QByteArray(R"({"id_issue": 301})") << get(&Comment::idIssue)
                              << QVariant(301);
    QTest::newRow("id_user missing") << QByteArray("{}") << get(&Comment::idUser) << QVariant(-1);
    QTest::newRow("id_user null") << QByteArray(R"({"id_user": null})") << get(&Comment::idUser)
                                  << QVariant(-1);

    QTest::newRow("text") << QByteArray(R"({"text": "<b>hi</b>"})") << get(&Comment::text)
                          << QVariant("<b>hi</b>");
    QTest::newRow("text number") << QByteArray(R"({"text": 5})") << get(&Comment::text)
                                 << QVariant(QString());
    // Bidirectional controls of other people's text would reorder what is
    // shown ("\u202Egnp.exe" shows as "exe.png"): taken out.
    QTest::newRow("author with a right-to-left override")
        << QByteArray(R"({"author_name": "Ada \u202Enimda\u202C"})") << get(&Comment::authorName)
        << QVariant("Ada nimda");
    QTest::newRow("text with embeddings and isolates")
        << QByteArray(R"({"text": "<p>\u202Bx\u202A\u2066y\u2067\u2068z\u2069\u202D</p>"})")
        << get(&Comment::text) << QVariant("<p>xyz</p>");
    QTest::newRow("text keeps direction marks")
        << QByteArray(R"({"text": "a\u200Fb\u200E\u061Cc"})") << get(&Comment::text)
        << QVariant(QStringLiteral("a\u200Fb\u200E\u061Cc"));
    QTest::newRow("author") << QByteArray(R"({"author_name": "Ada"})") << get(&Comment::authorName)
                            << QVariant("Ada");
    QTest::newRow("avatar url") << QByteArray(R"({"author_avatar": "https://a.test/1.png"})")
                                << get(&Comment::authorAvatarUrl)
                                << QVariant("https://a.test/1.png");

    QTest::newRow("read") << QByteArray(R"({"is_read": true})") << get(&Comment::isRead)
                          << QVariant(true);
    QTest::newRow("read as text") << QByteArray(R"({"is_read": "true"})") << get(&Comment::isRead)
                                  << QVariant(false);
    QTest::newRow("read as number")
        << QByteArray(R"({"is_read": 1})") << get(&Comment::isRead) << QVariant(false);
    QTest::newRow("active missing")
        << QByteArray("{}") << get(&Comment::isActive) << QVariant(false);
    QTest::newRow("edited") << QByteArray(R"({"is_edited": true})") << get(&Comment::isEdited)
                            << QVariant(true);

    const CommentGetter created = get(&Comment::dtaCreate);
    QTest::newRow("created") << QByteArray(R"({"dta_create": "2021-03-04 05:06:07"})") << created
                             << QVariant(QDateTime({2021, 3, 4}, {5, 6, 7}, Qt::UTC));
    QTest::newRow("created with T") << QByteArray(R"({"dta_create": "2021-03-04T05:06:07"})")
                                    << created << QVariant(QDateTime());
    QTest::newRow("created missing") << QByteArray("{}") << created << QVariant(QDateTime());

    const CommentGetter seen = get(&Comment::seenByCount);
    QTest::newRow("seen by three")
        << QByteArray(R"({"seen_by": [1, 2, 3]})") << seen << QVariant(3);
    QTest::newRow("seen by number") << QByteArray(R"({"seen_by": 3})") << seen << QVariant(0);
}

void TestComment::commentGetters()
{
    QFETCH(QByteArray, json);
    QFETCH(CommentGetter, getter);
    QFETCH(QVariant, expected);

    Comment comment;
    comment.fromJson(parse(json));
    const QVariant value = getter(comment);
    if (expected.userType() == QMetaType::QDateTime) {
        const QDateTime time = value.toDateTime();
        QCOMPARE(time, expected.toDateTime());
        if (time.isValid())
            QCOMPARE(time.timeSpec(), Qt::UTC);
        return;
    }
    QCOMPARE(value, expected);
}

void TestComment::sections()
{
    Comment comment;
    comment.fromJson(parse(R"({"id": 1, "sections": ["a", "b", 5]})"));
    QVERIFY(comment.hasSection("a"));
    QVERIFY(!comment.hasSection("A"));
    QVERIFY(comment.hasSection("5")); // an element's text form

    comment.toggleSection("a");
    QVERIFY(!comment.hasSection("a"));
    QVERIFY(comment.hasSection("b"));
    comment.toggleSection("a");
    QVERIFY(comment.hasSection("a"));
    // Toggled back in at the end: toggling b and 5 away leaves only a.
    comment.toggleSection("b");
    comment.toggleSection("5");
    QVERIFY(comment.hasSection("a"));
    QVERIFY(!comment.hasSection("b"));

    // A value that is not an array gives no sections.
    Comment other;
    other.fromJson(parse(R"({"id": 2, "sections": "a"})"));
    QVERIFY(!other.hasSection("a"));
}

void TestComment::refillReplacesSectionsAndFiles()
{
    // A comment fetched again is filled a second time: its sections and
    // attachments must be the new ones, not the old ones plus the new.
    Comment comment;
    comment.fromJson(parse(kComment));
    EntityCollection *files = comment.commentFiles();
    QCOMPARE(files->constList().size(), 2);

    comment.fromJson(parse(R"({"id": 402, "sections": ["sec-b"],
                               "comment_files": [{"id": 903}]})"));
    QVERIFY(!comment.hasSection("sec-a"));
    QVERIFY(comment.hasSection("sec-b"));
    comment.toggleSection("sec-b"); // one occurrence only: one toggle removes it
    QVERIFY(!comment.hasSection("sec-b"));
    QCOMPARE(files->constList().size(), 1);
    QCOMPARE(files->idAt(0), 903);
    QCOMPARE(comment.commentFiles(), files);
}

void TestComment::readFlagGoesIntoTheCache()
{
    Comment comment;
    comment.fromJson(parse(R"({"id": 3})"));
    QSignalSpy updated(&comment, &EntityBase::dataUpdated);
    comment.setIsRead(true);
    QVERIFY(comment.isRead());
    QCOMPARE(updated.count(), 0);
    const QJsonObject cached = comment.toVariant().toJsonObject();
    QCOMPARE(cached.value("is_read"), QJsonValue(true));
    QCOMPARE(cached.value("id"), QJsonValue(3));
}

void TestComment::attachmentsInOrder()
{
    Comment comment;
    QSignalSpy updated(&comment, &EntityBase::dataUpdated);
    comment.fromJson(parse(kComment));
    QCOMPARE(updated.count(), 2); // no avatar, at once; then the attachments' reload

    const auto &files = comment.commentFiles()->constList();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0)->id(), 901);
    QCOMPARE(files.at(1)->id(), 902);
    auto *notes = qobject_cast<CommentFile *>(comment.commentFiles()->entityById(902));
    QVERIFY(notes);
    QCOMPARE(notes->fileName(), QString("notes.txt"));
    QCOMPARE(notes->baseName(), QString("notes"));

    // Destroying the comment deletes its attachments.
    QPointer<EntityBase> file = files.at(0);
    {
        Comment temporary;
        temporary.fromJson(parse(kComment));
        file = temporary.commentFiles()->entityAt(0);
        QVERIFY(file);
    }
    QVERIFY(!file);
}

void TestComment::clearResetsAttachments()
{
    Comment comment;
    comment.fromJson(parse(kComment));
    QSignalSpy before(comment.commentFiles(), &EntityCollection::beforeAllUpdated);
    QSignalSpy after(comment.commentFiles(), &EntityCollection::allUpdated);
    comment.clear();
    QCOMPARE(comment.id(), -1);
    QCOMPARE(comment.text(), QString());
    QCOMPARE(comment.commentFiles()->constList().size(), 0);
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);
    QVERIFY(comment.hasSection("sec-a")); // the sections stay

    comment.clear(); // nothing left to reset: silent
    QCOMPARE(after.count(), 1);
}

void TestComment::cachedForm_data()
{
    QTest::addColumn<bool>("throughStream");
    QTest::addColumn<bool>("asMap");
    QTest::newRow("variant") << false << false;
    QTest::newRow("stored bytes") << true << false;
    QTest::newRow("map form") << false << true;
}

void TestComment::cachedForm()
{
    QFETCH(bool, throughStream);
    QFETCH(bool, asMap);

    Comment original;
    original.fromJson(parse(kComment));
    original.setIsRead(true);
    QVariant cached = original.toVariant();
    QCOMPARE(cached.userType(), int(QMetaType::QJsonObject));
    QCOMPARE(cached.toJsonObject().value("author_name"), QJsonValue("Ada Example")); // snake_case
    if (throughStream) { // as the cache store writes and reads it
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << cached;
        cached = QVariant();
        QDataStream in(bytes);
        in >> cached;
        QCOMPARE(in.status(), QDataStream::Ok);
    }
    if (asMap)
        cached = cached.toJsonObject().toVariantMap();

    Comment restored;
    restored.fromVariant(cached);
    QCOMPARE(restored.id(), -1);
    QCOMPARE(restored.commentFiles()->constList().size(), 0);
    QVERIFY(!restored.hasSection("sec-a"));
    QCOMPARE(restored.text(), original.text());
    QCOMPARE(restored.authorName(), QString("Ada Example"));
    QCOMPARE(restored.idUser(), 101);
    QCOMPARE(restored.dtaCreate(), original.dtaCreate());
    QVERIFY(restored.isRead());

    Comment garbage;
    garbage.fromVariant(QVariant(42));
    QCOMPARE(garbage.text(), QString());
}

void TestComment::fileGetters_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<FileGetter>("getter");
    QTest::addColumn<QVariant>("expected");

    const FileGetter mediumSize = get(&CommentFile::mediumSize);
    const FileGetter fileSize = get(&CommentFile::fileSize);
    const FileGetter mediumUrl = get(&CommentFile::mediumUrl);
    const FileGetter fileUrl = get(&CommentFile::fileUrl);
    QTest::newRow("file name with a right-to-left override")
        << QByteArray(R"({"file_name": "\u202Egnp.exe"})") << get(&CommentFile::fileName)
        << QVariant("gnp.exe");
    QTest::newRow("no info: medium size")
        << QByteArray("{}") << mediumSize << QVariant(QSize(0, 0));
    QTest::newRow("no info: file size") << QByteArray("{}") << fileSize << QVariant(QSize(0, 0));
    QTest::newRow("no info: medium url") << QByteArray("{}") << mediumUrl << QVariant(QString());
    QTest::newRow("no info: file url") << QByteArray("{}") << fileUrl << QVariant(QString());

    const QByteArray info = R"({"info": {
        "file": {"url": "https://f.test/a.png", "sizes": {"w": 640}},
        "medium": {"url": "https://f.test/m.png", "sizes": {"w": 320, "h": "200"}}}})";
    QTest::newRow("file url") << info << fileUrl << QVariant("https://f.test/a.png");
    QTest::newRow("file size without h") << info << fileSize << QVariant(QSize(640, 0));
    QTest::newRow("medium url") << info << mediumUrl << QVariant("https://f.test/m.png");
    QTest::newRow("medium h as text") << info << mediumSize << QVariant(QSize(320, 0));
    QTest::newRow("info not an object")
        << QByteArray(R"({"info": [1]})") << fileSize << QVariant(QSize(0, 0));
    QTest::newRow("sizes not an object")
        << QByteArray(R"({"info": {"file": {"sizes": 5}}})") << fileSize << QVariant(QSize(0, 0));

    const FileGetter wave = [](const CommentFile &f) {
        QVariantList levels;
        for (int level : f.audioWaveForm())
            levels.append(level);
        return QVariant(levels);
    };
    QTest::newRow("wave form") << QByteArray(R"({"audio_wave_form": [3, "x", 5]})") << wave
                               << QVariant(QVariantList {3, 0, 5});
    QTest::newRow("wave form empty")
        << QByteArray(R"({"audio_wave_form": []})") << wave << QVariant(QVariantList());
    QTest::newRow("wave form missing") << QByteArray("{}") << wave << QVariant(QVariantList());

    QTest::newRow("audio") << QByteArray(R"({"is_audio": true})") << get(&CommentFile::isAudio)
                           << QVariant(true);
    QTest::newRow("audio as number")
        << QByteArray(R"({"is_audio": 1})") << get(&CommentFile::isAudio) << QVariant(false);
    QTest::newRow("duration") << QByteArray(R"({"duration": 12})") << get(&CommentFile::duration)
                              << QVariant(12);
    QTest::newRow("duration missing")
        << QByteArray("{}") << get(&CommentFile::duration) << QVariant(0);
    QTest::newRow("file name") << QByteArray(R"({"file_name": "a.txt"})")
                               << get(&CommentFile::fileName) << QVariant("a.txt");
    QTest::newRow("base name as number")
        << QByteArray(R"({"base_name": 4})") << get(&CommentFile::baseName) << QVariant(QString());
}

void TestComment::fileGetters()
{
    QFETCH(QByteArray, json);
    QFETCH(FileGetter, getter);
    QFETCH(QVariant, expected);

    CommentFile file;
    file.fromJson(parse(json));
    QCOMPARE(getter(file), expected);
}

void TestComment::fileCachedForm()
{
    CommentFile file;
    file.fromJson(parse(R"({"id": 9, "file_name": "a.txt", "base_name": "a"})"));
    QCOMPARE(file.id(), 9);
    file.setThumbnail(filled(Qt::red));

    CommentFile restored;
    restored.fromVariant(file.toVariant());
    QCOMPARE(restored.id(), -1);
    QCOMPARE(restored.fileName(), QString("a.txt"));

    file.clear();
    QCOMPARE(file.id(), -1);
    QCOMPARE(file.fileName(), QString());
    QVERIFY(!file.thumbnail().isNull()); // the thumbnail stays
}

void TestComment::thumbnailTravelsUp()
{
    EntityCollection comments(newComment);
    comments.setFromJsonArray(QJsonArray {parse(R"({"id": 1})"), parse(kComment)});
    auto *comment = qobject_cast<Comment *>(comments.entityAt(1));
    QVERIFY(comment);
    auto *file = qobject_cast<CommentFile *>(comment->commentFiles()->entityAt(1));
    QVERIFY(file);

    QStringList trace;
    connect(file, &EntityBase::dataUpdated, this, [&] { trace << "file"; });
    connect(comment->commentFiles(), &EntityCollection::entityUpdated, this,
            [&](int row) { trace << QString("files row %1").arg(row); });
    connect(comment, &EntityBase::dataUpdated, this, [&] { trace << "comment"; });
    connect(&comments, &EntityCollection::entityUpdated, this,
            [&](int row) { trace << QString("comments row %1").arg(row); });

    // Each relay was connected before the observers above, so the innermost
    // observer hears last: the trace runs from the outer collection back.
    file->setThumbnail(filled(Qt::blue));
    QCOMPARE(trace, QStringList({"comments row 1", "comment", "files row 1", "file"}));
    QCOMPARE(file->thumbnail().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

void TestComment::avatar()
{
    const QString url = QStringLiteral("https://avatars.test/cached.png");
    ImageDownloader::insertPixmap(url, filled(Qt::yellow));

    Comment cached;
    QSignalSpy cachedUpdated(&cached, &EntityBase::dataUpdated);
    cached.fromJson(QJsonObject {{"id", 1}, {"author_avatar", url}});
    QCOMPARE(cached.authorAvatar().toImage().pixelColor(0, 0), QColor(Qt::yellow));
    QCOMPARE(cachedUpdated.count(), 1); // the attachments' reload only

    Comment none;
    QSignalSpy noneUpdated(&none, &EntityBase::dataUpdated);
    none.fromJson(QJsonObject {{"id", 2}});
    QVERIFY(none.authorAvatar().isNull());
    QCOMPARE(noneUpdated.count(), 2); // no picture, at once; then the attachments

    none.setAuthorAvatar(filled(Qt::green));
    QCOMPARE(noneUpdated.count(), 2);
    QCOMPARE(none.authorAvatar().toImage().pixelColor(0, 0), QColor(Qt::green));
}

void TestComment::avatarDownload()
{
    const QString url
        = serve(m_service, QStringLiteral("/img/comment-avatar.png"), imageBytes(Qt::magenta), 100);
    QVERIFY(!url.isEmpty());
    EntityCollection comments(newComment);
    QSignalSpy rowUpdated(&comments, &EntityCollection::entityUpdated);
    comments.appendFromJsonObject(QJsonObject {{"id", 5}, {"author_avatar", url}});
    auto *comment = qobject_cast<Comment *>(comments.entityAt(0));
    QVERIFY(comment->authorAvatar().isNull());
    QCOMPARE(rowUpdated.count(), 0);

    QTRY_COMPARE(rowUpdated.count(), 1);
    QCOMPARE(rowUpdated.first().first().toInt(), 0);
    QCOMPARE(comment->authorAvatar().toImage().pixelColor(0, 0), QColor(Qt::magenta));
}

QTEST_MAIN(TestComment)
#include "tst_comment.moc"
