// Row geometry and sizing of the comment list: where content, attachments
// and captions lie, how tall each kind of row is, and that a row's measured
// text height is what painting gives it.

#include "../widgets/widgetfixtures.h"
#include "commentrowsfixture.h"

#include "comments/baseeditor.h"
#include "comments/commentdelegate.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentsview.h"
#include "widgets/formmetrics.h"

#include <QTextDocument>

using namespace WidgetFixtures;
namespace Geometry = CommentRowGeometry;

namespace {

QStyleOptionViewItem optionFor(const QRect &rect = QRect())
{
    QStyleOptionViewItem option;
    QFont font = QApplication::font();
    font.setPixelSize(16);
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    option.rect = rect;
    return option;
}

} // namespace

class TestCommentRowGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void cleanup() { PaintFixtures::useMetrics(15); }

    void contentFollowsDepth_data();
    void contentFollowsDepth();
    void attachmentFits_data();
    void attachmentFits();
    void mediaAndCaptionRects();
    void rowHeights_data();
    void rowHeights();
    void textIsMeasuredOnce();
    void measuredEqualsPainted_data();
    void measuredEqualsPainted();
};

void TestCommentRowGeometry::contentFollowsDepth_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("depth");
    QTest::newRow("15 px, top level") << 15 << 1;
    QTest::newRow("15 px, depth 2") << 15 << 2;
    QTest::newRow("15 px, depth 3") << 15 << 3;
    QTest::newRow("17 px, depth 3") << 17 << 3;
    QTest::newRow("20 px, depth 5") << 20 << 5;
}

void TestCommentRowGeometry::contentFollowsDepth()
{
    QFETCH(int, base);
    QFETCH(int, depth);
    PaintFixtures::useMetrics(base);
    const int width = columnWidth();
    const int m25 = scaledPx(25);
    QCOMPARE(Geometry::indent(depth), (depth - 1) * m25);
    QCOMPARE(Geometry::contentWidth(depth), int(width * 0.665) - (depth - 1) * m25 + scaledPx(1));

    const QRect row(17, 200, width + 300, 80);
    const QRect band = Geometry::columnBand(row);
    QCOMPARE(band.width(), width);
    QCOMPARE(band.height(), row.height());
    QVERIFY(qAbs(band.center().x() - row.center().x()) <= 1);
    QCOMPARE(Geometry::pixmapRect(row).width(), width + 2 * scaledPx(10));

    const QRect top = Geometry::contentRect(row, 1, 5, 10);
    const QRect reply = Geometry::contentRect(row, depth, 5, 10);
    QCOMPARE(reply.width(), top.width() - (depth - 1) * m25);
    // The indent moves the left edge only.
    QVERIFY2(qAbs(reply.right() - top.right()) <= 1, qPrintable(QString::number(reply.right())));
    QCOMPARE(reply.left() - top.left(), (depth - 1) * m25 + (reply.right() - top.right()));
    QCOMPARE(reply.top(), row.top());
    QCOMPARE(reply.bottom(), row.bottom());

    // Row 1 and the last two rows give up their extra margins.
    QCOMPARE(Geometry::contentRect(row, depth, 1, 10).top(), row.top() + scaledPx(30));
    QCOMPARE(Geometry::contentRect(row, depth, 9, 10).bottom(), row.bottom() - scaledPx(30));
    QCOMPARE(Geometry::contentRect(row, depth, 8, 10).bottom(), row.bottom() - scaledPx(20));
}

void TestCommentRowGeometry::attachmentFits_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("available");
    QTest::addColumn<QSize>("file");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("400x300 at 100 %") << 100 << 600 << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("400x300 at 125 %") << 125 << 600 << QSize(400, 300) << QSize(500, 375);
    QTest::newRow("400x300 at 125 % in 450") << 125 << 450 << QSize(400, 300) << QSize(450, 337);
    QTest::newRow("60x40 becomes a square") << 100 << 600 << QSize(60, 40) << QSize(100, 100);
    QTest::newRow("40x60 is widened") << 100 << 600 << QSize(40, 60) << QSize(100, 60);
    QTest::newRow("tall portrait too wide") << 100 << 300 << QSize(400, 800) << QSize(300, 600);
    QTest::newRow("square at the minimum") << 100 << 600 << QSize(100, 100) << QSize(100, 100);
    QTest::newRow("no pixel size") << 100 << 600 << QSize(0, 0) << QSize(100, 0);
    QTest::newRow("no height") << 100 << 600 << QSize(900, 0) << QSize(600, 0);
}

void TestCommentRowGeometry::attachmentFits()
{
    QFETCH(int, scale);
    QFETCH(int, available);
    QFETCH(QSize, file);
    QFETCH(QSize, shown);
    PaintFixtures::useMetrics(15, scale);
    QCOMPARE(Geometry::fitAttachmentSize(available, file), shown);
}

void TestCommentRowGeometry::mediaAndCaptionRects()
{
    CommentRows rows;
    Comment *comment = rows.comment(CommentRows::Other, 1, true, CommentRows::withFile(3, 60, 40));
    CommentItem item = CommentRows::item(comment, CommentItem::Image);
    QVERIFY(!Geometry::attachmentRect(500, QRect(0, 0, 500, 300), item));
    item.file = qobject_cast<CommentFile *>(comment->commentFiles()->entityById(3));
    QVERIFY(item.file);

    const QRect content(100, 40, 501, 300);
    const std::optional<QRect> picture = Geometry::attachmentRect(501, content, item);
    QVERIFY(picture);
    QCOMPARE(*picture, QRect(300, 40, 100, 100)); // 350 - 50: centred, at the top

    const QRect video = Geometry::videoMediaRect(QSize(200, 150), content);
    QCOMPARE(video, QRect(251, 40, 200, 149));

    QCOMPARE(Geometry::captionRect(*picture, content, false),
             QRect(QPoint(120, 149), QPoint(590, 324)));
    QCOMPARE(Geometry::captionRect(video, content, true),
             QRect(QPoint(271, 198), QPoint(440, 324)));
}

void TestCommentRowGeometry::rowHeights_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("row 0: the control bar") << "top";
    QTest::newRow("row 1: the first header") << "first";
    QTest::newRow("editor at the bottom") << "editor";
    QTest::newRow("editor replying inline") << "reply";
    QTest::newRow("editor replying at the bottom") << "replyAtBottom";
    QTest::newRow("no editor registered") << "noEditor";
    QTest::newRow("text inside a run") << "textInRun";
    QTest::newRow("text ending a run") << "textEndsRun";
    QTest::newRow("separator") << "separator";
    QTest::newRow("top row elsewhere") << "strayTop";
    QTest::newRow("no kind") << "none";
    QTest::newRow("image without attachment") << "bareImage";
}

void TestCommentRowGeometry::rowHeights()
{
    QFETCH(QString, kind);
    CommentRows rows;
    Comment *comment = rows.comment();
    const QString line = QStringLiteral("<div>One line</div>");
    CommentItem middle = CommentRows::item(comment, CommentItem::Text, line);
    if (kind == "textEndsRun")
        middle.endsTextRun = true;
    else if (kind == "separator")
        middle.type = CommentItem::Separator;
    else if (kind == "strayTop")
        middle.type = CommentItem::TopRow;
    else if (kind == "none")
        middle.type = CommentItem::None;
    else if (kind == "bareImage")
        middle.type = CommentItem::Image;
    CommentItem filler = CommentRows::item(comment, CommentItem::Text, line);
    filler.endsTextRun = true;
    rows.frame(comment, {filler, middle, filler, filler});
    const int rowCount = rows.model.rowCount();

    QWidget bar;
    bar.resize(400, 47);
    BaseEditor editor;
    editor.resize(columnWidth(), 131);
    Globals &globals = Globals::instance();
    globals.setCommentsControlBar(&bar);
    globals.setCommentEditor(kind == "noEditor" ? nullptr : &editor);
    if (kind == "reply" || kind == "replyAtBottom")
        editor.replyComment(1, comment->id(), "u", "Ada", "<div>hi</div>");
    if (kind == "replyAtBottom")
        editor.setAtBottom(true);
    editor.resize(columnWidth(), 131);

    CommentsView view;
    view.setModel(&rows.model);
    CommentItemCacheDelegate delegate(&view);
    const QStyleOptionViewItem option = optionFor();
    const auto height = [&](int row) {
        const QSize size = delegate.sizeHint(option, rows.model.index(row, 0));
        [&] {
            QCOMPARE(size.width(), columnWidth());
        }();
        return size.height();
    };
    const int m10 = scaledPx(10);
    const int m30 = scaledPx(30);
    const QFont font = option.font;
    const int lineHeight = Geometry::rowTextHeight(line, Geometry::contentWidth(1), font);

    if (kind == "top")
        QCOMPARE(height(0), 47 + m10);
    else if (kind == "first")
        QCOMPARE(height(1), scaledPx(33) + m10 + m30 + m10);
    else if (kind == "editor" || kind == "replyAtBottom")
        QCOMPARE(height(rowCount - 1), 131 + m30 + m10);
    else if (kind == "reply")
        QCOMPARE(height(rowCount - 1), scaledPx(180) + m30 + m10);
    else if (kind == "noEditor")
        QCOMPARE(height(rowCount - 1), m30 + m10);
    else if (kind == "textInRun")
        QCOMPARE(height(3), lineHeight);
    else if (kind == "textEndsRun")
        QCOMPARE(height(3), lineHeight + m10);
    else if (kind == "separator")
        QCOMPARE(height(3), scaledPx(12) + m10);
    else
        QCOMPARE(height(3), 0);
    globals.setCommentEditor(nullptr);
    globals.setCommentsControlBar(nullptr);
}

void TestCommentRowGeometry::textIsMeasuredOnce()
{
    CommentRows rows;
    Comment *comment = rows.comment();
    rows.frame(comment,
               {CommentRows::item(comment, CommentItem::Text, "<div>short</div>"),
                CommentRows::item(comment, CommentItem::Text, "<div>more</div>")});
    CommentsView view;
    view.setModel(&rows.model);
    CommentItemCacheDelegate delegate(&view);
    const QStyleOptionViewItem option = optionFor();
    const QModelIndex index = rows.model.index(2, 0);
    const int before = delegate.sizeHint(option, index).height();
    QVERIFY(delegate.hasRowHeight(2));

    // A longer text in the same row is not laid out again until the row is
    // dropped from the cache; the other row keeps its entry.
    const QString longer = QStringLiteral("<div>%1</div>").arg(QString("many words ").repeated(80));
    rows.replace(2, CommentRows::item(comment, CommentItem::Text, longer));
    delegate.sizeHint(option, rows.model.index(3, 0));
    QCOMPARE(delegate.sizeHint(option, index).height(), before);
    delegate.removeFromCache(2);
    QVERIFY(!delegate.hasRowHeight(2));
    QVERIFY(delegate.hasRowHeight(3));
    QVERIFY(delegate.sizeHint(option, index).height() > 3 * before);
}

void TestCommentRowGeometry::measuredEqualsPainted_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("depth");
    QTest::newRow("one word") << "<div>Hi</div>" << 1;
    QTest::newRow("a long paragraph")
        << QString("<div>%1</div>").arg(QString("lorem ipsum dolor ").repeated(30)) << 1;
    QTest::newRow("one unbroken word")
        << QString("<div>%1</div>").arg(QString("x").repeated(400)) << 1;
    QTest::newRow("bold and a link")
        << "<div><b>Bold</b> and <a href=\"https://a.test\">a link</a> and more text that wraps "
           "around the end of the row once or twice</div>"
        << 2;
    QTest::newRow("several lines at depth 4")
        << "<div>one</div><div>two</div><div>three</div><div>four words in it</div>" << 4;
}

// The measured height is the height the row's document takes when painted:
// nothing is cut off and no gap is left below.
void TestCommentRowGeometry::measuredEqualsPainted()
{
    QFETCH(QString, html);
    QFETCH(int, depth);
    const QStyleOptionViewItem option = optionFor();
    const int width = Geometry::contentWidth(depth);
    const int measured = Geometry::rowTextHeight(html, width, option.font);
    const auto document = Geometry::rowTextDocument(html, width, option.font);

    QImage image(width, measured + 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    document->drawContents(&painter);
    painter.end();
    const QRect ink = PaintFixtures::inkBox(image);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.bottom() < measured,
             qPrintable(QString("ink to %1, measured %2").arg(ink.bottom()).arg(measured)));
    // The last line's text comes within a line's descent of the bottom.
    QVERIFY2(measured - ink.bottom() <= QFontMetrics(option.font).height(),
             qPrintable(QString("ink to %1, measured %2").arg(ink.bottom()).arg(measured)));
    QVERIFY(ink.right() < width);
}

QTEST_MAIN(TestCommentRowGeometry)
#include "tst_commentrowgeometry.moc"
