#include "comments/commentsmodel.h"

#include "core/globals.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/entitycollection.h"
#include "platform/html/safetextdocument.h"
#include "widgets/delayedpixmap.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

namespace {

QJsonArray readFixture(const QString &name)
{
    const QString path = QStringLiteral(TAVO_SOURCE_DIR "/tests/comments/data/") + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QJsonDocument::fromJson(file.readAll()).array();
}

const QHash<QString, int> &typeNames()
{
    static const QHash<QString, int> names {
        {"Header", CommentItem::Header},       {"Text", CommentItem::Text},
        {"Image", CommentItem::Image},         {"Video", CommentItem::Video},
        {"Audio", CommentItem::Audio},         {"Note", CommentItem::Note},
        {"EditorRow", CommentItem::EditorRow}, {"TopRow", CommentItem::TopRow},
        {"Separator", CommentItem::Separator}, {"Edited", CommentItem::Edited},
    };
    return names;
}

CommentItem itemAt(const CommentsModel &model, int row)
{
    return model.index(row).data(CommentsModel::ItemRole).value<CommentItem>();
}

QJsonObject comment(int id, int user, const QString &text)
{
    return {{"id", id}, {"id_user", user}, {"is_active", true}, {"text", text}};
}

// Asks for every resource its HTML names, and gives nothing.
class RecordingDocument : public QTextDocument
{
public:
    QList<QUrl> asked;

protected:
    QVariant loadResource(int, const QUrl &name) override
    {
        asked.append(name);
        return QVariant();
    }
};

// The first "Show more" row, null when there is none.
CommentItem showMoreRow(const CommentsModel &model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (itemAt(model, row).showsMore)
            return itemAt(model, row);
    }
    return CommentItem();
}

// Uses every "Show more" until the comments are shown whole.
void showWhole(CommentsModel &model)
{
    for (CommentItem more = showMoreRow(model); more.comment; more = showMoreRow(model))
        model.showMore(more);
}

} // namespace

class TestCommentsModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsFromFixtures_data();
    void rowsFromFixtures();
    void hostileHtmlStaysOut_data();
    void hostileHtmlStaysOut();
    void linksAreRecordedPerRow();
    void manyLinksStayText();
    void longCommentShowsItsBeginning_data();
    void longCommentShowsItsBeginning();
    void signalOrderAroundResets();
    void entityChangeRepaintsItsRows();
    void rolesAndFlags();
    void previewFollowsThumbnail();
};

void TestCommentsModel::rowsFromFixtures_data()
{
    QTest::addColumn<QJsonArray>("comments");
    QTest::addColumn<QJsonArray>("rows");
    for (const QJsonValue &value : readFixture("comments.json")) {
        const QJsonObject c = value.toObject();
        QTest::newRow(qPrintable(c.value("name").toString()))
            << c.value("comments").toArray() << c.value("rows").toArray();
    }
}

void TestCommentsModel::rowsFromFixtures()
{
    QFETCH(QJsonArray, comments);
    QFETCH(QJsonArray, rows);
    EntityCollection collection(newComment);
    CommentsModel model(&collection);
    collection.setFromJsonArray(comments);
    QCOMPARE(model.rowCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject want = rows.at(i).toObject();
        const CommentItem item = itemAt(model, i);
        const QByteArray where = "row " + QByteArray::number(i);
        QVERIFY2(item.comment, where);
        QVERIFY2(item.type == typeNames().value(want.value("type").toString()), where);
        if (want.contains("comment"))
            QVERIFY2(item.comment->id() == want.value("comment").toInt(), where);
        if (want.contains("html"))
            QCOMPARE(item.html, want.value("html").toString());
        if (want.contains("uid"))
            QCOMPARE(item.dataUid, want.value("uid").toString());
        QVERIFY2(item.endsTextRun == want.value("e").toBool(), where + " endsTextRun");
        QVERIFY2(item.hasCaption == want.value("caption").toBool(), where + " hasCaption");
        const int file = want.value("file").toInt(-1);
        QVERIFY2((item.file ? item.file->id() : -1) == file, where + " file");
        if (item.file)
            QCOMPARE(item.file->parent(), item.comment->commentFiles()->parent());
    }
}

void TestCommentsModel::hostileHtmlStaysOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("picture of a device") << "<div><img src=\"/dev/zero\">hi</div>";
    QTest::newRow("picture as plain text") << "<img src=\"/dev/zero\" onerror=\"alert(1)\">hi";
    QTest::newRow("file link") << "<div><a href=\"file:///etc/passwd\">f</a></div>";
    QTest::newRow("script link") << "<div><a href=\"javascript:alert(1)\">j</a> x</div>";
    QTest::newRow("script") << "<div>a<script>alert(1)</script></div>";
    QTest::newRow("script in the head") << "<script>alert(1)</script>plain";
    QTest::newRow("style with url")
        << "<div><span style=\"background:url(/dev/zero);color:red\">s</span></div>";
    QTest::newRow("style sheet") << "<style>div{background:url(/dev/zero)}</style><div>s</div>";
    QTest::newRow("handlers") << "<div onclick=\"alert(1)\" onmouseover=\"x()\">h</div>";
    QTest::newRow("caption with picture")
        << "<div class=\"bu-image-wrapper\"><img class=\"bu-image\" data-id=\"1\" "
           "src=\"/dev/zero\">"
           "<div class=\"bu-image-comment\">c<img src=\"/dev/zero\"></div></div>";
    QTest::newRow("system note") << "<link rel=\"stylesheet\" href=\"/dev/zero\">note";
}

void TestCommentsModel::hostileHtmlStaysOut()
{
    QFETCH(QString, text);
    QJsonObject object = comment(1, 5, text);
    if (QTest::currentDataTag() == QByteArray("system note"))
        object.insert("type", "system");
    EntityCollection collection(newComment);
    CommentsModel model(&collection);
    collection.setFromJsonArray({object});
    QVERIFY(model.rowCount() > 3);
    static const char *const forbidden[]
        = {"<img", "script",    "onclick", "onmouseover", "onerror",
           "url(", "/dev/zero", "file:",   "<style",      "<link"};
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString html = itemAt(model, i).html;
        for (const char *word : forbidden)
            QVERIFY2(!html.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(html));
        RecordingDocument document;
        document.setHtml(html);
        QImage image(300, 100, QImage::Format_ARGB32);
        QPainter painter(&image);
        document.drawContents(&painter);
        painter.end();
        QVERIFY2(document.asked.isEmpty(), qPrintable(html));
    }
}

void TestCommentsModel::linksAreRecordedPerRow()
{
    HtmlLinkCache &cache = Globals::instance().htmlLinkCache();
    cache.clear();
    EntityCollection collection(newComment);
    CommentsModel model(&collection);
    // Our editor writes no uids; a repeated uid must not share records either.
    collection.setFromJsonArray(
        {comment(1, 5, "plain https://a.test/1"),
         comment(2, 5,
                 "<div>x https://b.test/2</div><div>y https://c.test/3</div>"
                 "<div data-uid=\"u\">z https://d.test/4</div>"
                 "<div data-uid=\"u\">w https://e.test/5</div>")});
    QStringList keys;
    QStringList urls;
    for (int i = 0; i < model.rowCount(); ++i) {
        const CommentItem item = itemAt(model, i);
        if (item.type != CommentItem::Text)
            continue;
        QVERIFY2(cache.contains(item.rowKey), qPrintable(item.rowKey));
        const HtmlLinkPositions links = cache.value(item.rowKey);
        QCOMPARE(links.size(), 1);
        keys << item.rowKey;
        urls << links.cbegin()->url;
    }
    QCOMPARE(urls,
             QStringList({"https://a.test/1", "https://b.test/2", "https://c.test/3",
                          "https://d.test/4", "https://e.test/5"}));
    QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), 5);
    // The plain-text link sits after "plain ".
    QVERIFY(cache.value(keys.first()).contains(6));
    // The uid stays as written for replying and starring.
    QCOMPARE(itemAt(model, 5).dataUid, QString("u"));
    QCOMPARE(itemAt(model, 6).dataUid, QString("u"));
}

// Another user's comment of hundreds of links: the first hundred of a row
// stay links, the rest shows as its text, in plain text and in a block.
// A row keeps the first 100 links of each piece of its comment shown; the
// addresses after them are their text. Anchors are longer: a piece holds
// fewer, and keeps every one.
void TestCommentsModel::manyLinksStayText()
{
    HtmlLinkCache &cache = Globals::instance().htmlLinkCache();
    cache.clear();
    QString anchors;
    QString bare;
    for (int i = 0; i < 1000; ++i) {
        anchors += QStringLiteral("<a href=\"http:>%1\">%1</a> ").arg(i);
        bare += QStringLiteral("http://b.io/%1 ").arg(i);
    }
    EntityCollection collection(newComment);
    CommentsModel model(&collection);
    collection.setFromJsonArray({comment(1, 5, anchors), comment(2, 6, "<div>" + bare + "</div>")});
    for (const int kept : {100, 200}) {
        QVector<CommentItem> more;
        for (int i = 0; i < model.rowCount(); ++i) {
            const CommentItem item = itemAt(model, i);
            if (item.showsMore)
                more << item;
            if (item.type != CommentItem::Text || item.showsMore)
                continue;
            const bool isBare = item.comment->id() == 2;
            const QString text = html::SafeTextDocument::plainText(item.html);
            const int last = text.trimmed().split(' ').last().section('/', -1).toInt();
            const int links = item.html.count("<a ");
            QCOMPARE(item.html.count("</a>"), links);
            QCOMPARE(cache.value(item.rowKey).size(), links);
            if (isBare) {
                QCOMPARE(links, kept);
                QVERIFY2(last > kept + 5, qPrintable(text.right(40)));
            } else {
                QCOMPARE(links, last + 1);
                QVERIFY2(links > kept / 3 && links < kept, qPrintable(QString::number(links)));
            }
            QVERIFY(!text.contains("\">"));
        }
        // Each comment shown one piece more.
        QCOMPARE(more.size(), 2);
        for (const CommentItem &item : qAsConst(more))
            model.showMore(item);
    }
}

void TestCommentsModel::longCommentShowsItsBeginning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("last"); // the text of the comment's end
    QString anchors;
    QString bare;
    QString blocks;
    for (int i = 0; i < 2000; ++i) {
        anchors += QStringLiteral("<a href=\"https://a.test/%1\">page %1</a> ").arg(i);
        bare += QStringLiteral("https://b.test/%1 ").arg(i);
        blocks
            += QStringLiteral("<div data-uid=\"u%1\"><p>block <b>%1</b> of words</p></div>").arg(i);
    }
    QTest::newRow("anchors") << anchors << "page 1999";
    QTest::newRow("bare addresses") << "<div>" + bare + "</div>"
                                    << "https://b.test/1999";
    QTest::newRow("blocks") << blocks << "block 1999 of words";
}

// A long comment's rows show its beginning (cut between words, outside
// tags and links) and a "Show more" row; each use of it shows more until
// the comment is whole, the rows of the comments around it kept.
void TestCommentsModel::longCommentShowsItsBeginning()
{
    QFETCH(QString, text);
    QFETCH(QString, last);
    EntityCollection collection(newComment);
    CommentsModel model(&collection);
    collection.setFromJsonArray(
        {comment(1, 5, "before"), comment(2, 5, text), comment(3, 6, "after")});
    const auto shownText = [&model] {
        QString shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            const CommentItem item = itemAt(model, row);
            if (item.comment && item.comment->id() == 2 && !item.showsMore)
                shown += html::SafeTextDocument::plainText(item.html);
        }
        return shown;
    };
    const CommentItem more = showMoreRow(model);
    QVERIFY(more.comment && more.comment->id() == 2);
    QCOMPARE(more.type, int(CommentItem::Text));
    QVERIFY(Globals::instance().htmlLinkCache().value(more.rowKey).size() == 1);
    // Cut in the first ShownLength characters of the text, in their second
    // half at the latest.
    const int firstLength = shownText().size();
    const auto plainSize = [&text](int length) {
        return html::SafeTextDocument::plainText(text.left(length)).size();
    };
    QVERIFY2(firstLength > plainSize(CommentsModel::ShownLength / 2)
                 && firstLength <= plainSize(CommentsModel::ShownLength),
             qPrintable(QString::number(firstLength)));
    QVERIFY(!shownText().contains(last));
    // Nothing cut inside a word or an address.
    const QStringList words = html::SafeTextDocument::plainText(text).split(
        QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    const QString lastShown
        = shownText().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).last();
    QVERIFY2(words.contains(lastShown), qPrintable(lastShown));

    QSignalSpy reset(&model, &CommentsModel::modelReset);
    model.showMore(more);
    QCOMPARE(reset.count(), 1);
    QVERIFY(shownText().size() > firstLength);
    showWhole(model);
    QVERIFY(!showMoreRow(model).comment);
    QVERIFY(shownText().contains(last));
    QCOMPARE(itemAt(model, 2).html, QString("before"));
    QCOMPARE(itemAt(model, model.rowCount() - 2).html, QString("after"));
    // The comment stays whole when the comments come again.
    collection.setFromJsonArray(
        {comment(1, 5, "before"), comment(2, 5, text), comment(3, 6, "after")});
    QVERIFY(!showMoreRow(model).comment);
}

void TestCommentsModel::signalOrderAroundResets()
{
    EntityCollection collection(newComment);
    CommentsModel model(&collection);
    QStringList order;
    connect(&model, &CommentsModel::parsingStarted, this, [&] { order << "parsingStarted"; });
    connect(&model, &CommentsModel::modelAboutToBeReset, this, [&] { order << "aboutToReset"; });
    connect(&model, &CommentsModel::modelReset, this,
            [&] { order << QStringLiteral("reset:%1").arg(model.rowCount()); });
    connect(&model, &CommentsModel::parsingFinished, this, [&] { order << "parsingFinished"; });
    connect(&model, &CommentsModel::invalidate, this, [&] { order << "invalidate"; });
    QSignalSpy inserted(&model, &CommentsModel::rowsInserted);

    collection.setFromJsonArray({comment(1, 5, "a"), comment(2, 5, "b")});
    QCOMPARE(order, QStringList({"parsingStarted", "aboutToReset", "reset:5", "parsingFinished"}));
    order.clear();
    // An appended page is not shown until the owner reloads.
    collection.appendFromJsonArray({comment(3, 6, "c")});
    QCOMPARE(order, QStringList({"invalidate"}));
    QCOMPARE(model.rowCount(), 5);
    order.clear();
    collection.setFromJsonArray({});
    QCOMPARE(order, QStringList({"parsingStarted", "aboutToReset", "reset:0", "parsingFinished"}));
    QCOMPARE(inserted.count(), 0);
}

void TestCommentsModel::entityChangeRepaintsItsRows()
{
    EntityCollection collection(newComment);
    CommentsModel model(&collection);
    collection.setFromJsonArray(
        {comment(1, 5, "a"), comment(2, 5, "<div>b</div><div>c</div>"), comment(3, 6, "d")});
    QSignalSpy changed(&model, &CommentsModel::dataChanged);
    emit collection.entityAt(1)->dataUpdated();
    // Comment 2 made two text rows (it shares comment 1's header).
    QCOMPARE(changed.count(), 2);
    QList<int> rows;
    for (const QList<QVariant> &args : qAsConst(changed)) {
        const QModelIndex top = args.at(0).toModelIndex();
        QCOMPARE(args.at(1).toModelIndex(), top);
        QVERIFY(args.at(2).value<QVector<int>>().isEmpty());
        rows << top.row();
    }
    QCOMPARE(rows, QList<int>({3, 4}));

    changed.clear();
    model.updateLastRow();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!changed.first().at(0).toModelIndex().isValid());
    collection.setFromJsonArray({});
    changed.clear();
    model.updateLastRow();
    QCOMPARE(changed.count(), 0);
}

void TestCommentsModel::rolesAndFlags()
{
    EntityCollection collection(newComment);
    CommentsModel model(&collection);
    collection.setFromJsonArray({comment(41, 5, "<div data-uid=\"q\">a</div><div>b</div>")});
    const QModelIndex third = model.index(3);
    QCOMPARE(
        third.data(Qt::DisplayRole).toString(),
        QString("comment item id: 3, parent comment: 41, dataUid: , type: 2, html: <div>b</div>"));
    QCOMPARE(int(model.flags(third)), 160);
    QVERIFY(!third.data(Qt::EditRole).isValid());
    QVERIFY(third.data(256).canConvert<CommentItem>());
    QVERIFY(!model.index(99).data(256).isValid());
    QVERIFY(QMetaType::type("CommentItem") != QMetaType::UnknownType);
}

void TestCommentsModel::previewFollowsThumbnail()
{
    QVERIFY(!attachmentPreviewPixmap(this, nullptr));
    auto *context = new QObject;
    CommentFile file;
    file.fromJson(
        {{"id", 3},
         {"info",
          QJsonObject {{"medium", QJsonObject {{"sizes", QJsonObject {{"w", 80}, {"h", 40}}}}}}}});
    DelayedPixmap *holder = attachmentPreviewPixmap(context, &file);
    QVERIFY(holder);
    QCOMPARE(holder->parent(), context);
    // No main window: the ratio falls back to 1.
    QImage placeholder = holder->pixmap().toImage();
    QVERIFY(!placeholder.isNull());
    QCOMPARE(holder->pixmap().devicePixelRatio(), 1.0);
    const QPoint centre(placeholder.width() / 2, placeholder.height() / 2);
    QCOMPARE(QColor(placeholder.pixel(centre)), QColor(Qt::white));

    QPixmap red(64, 64);
    red.fill(Qt::red);
    file.setThumbnail(red);
    QCOMPARE(QColor(holder->pixmap().toImage().pixel(centre)), QColor(Qt::red));

    // A second preview of the same file starts from the real thumbnail.
    DelayedPixmap *second = attachmentPreviewPixmap(context, &file);
    QCOMPARE(QColor(second->pixmap().toImage().pixel(centre)), QColor(Qt::red));

    delete context; // the holders go with it; later changes reach nobody
    QPixmap blue(64, 64);
    blue.fill(Qt::blue);
    file.setThumbnail(blue);
}

QTEST_MAIN(TestCommentsModel)
#include "tst_commentsmodel.moc"
