// The pointer over comment rows: hover controls as painted, and what
// moves and clicks emit; where painting puts the editor and the control bar.

#include "../widgets/widgetfixtures.h"
#include "commentrowsfixture.h"

#include "comments/commentdelegate.h"
#include "comments/commenteditor.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentslist.h"
#include "comments/commentsmodel.h"
#include "comments/commentsview.h"
#include "core/htmllinks.h"
#include "entities/entitycollection.h"
#include "platform/html/htmldocument.h"
#include "platform/html/safehtml.h"
#include "widgets/formmetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolTip>

using namespace WidgetFixtures;
namespace Geometry = CommentRowGeometry;

namespace {

const QColor background(0xe8, 0xe8, 0xe8);

const QString kSpoofed = "<div><a class=\"x' href='https://evil.example/'>visible</a>\" "
                         "href=\"https://good.example/\">visible</a></div>";
const QString kPosing = "<div>go <a href=\"https://evil.example/\">https://good.example/</a></div>";

struct Rows
{
    enum Row { Top, Header, Linked, Picture, Mine, Note, Spoofed, Posing, Plain, Editor };

    Rows()
        : editor(&page)
        , view(&page, [this] { return clock += 1000; })
        , delegate(new CommentItemCacheDelegate(&view))
    {
        Comment *other
            = rows.comment(CommentRows::Other, 1, false, CommentRows::withFile(9, 200, 100));
        Comment *read = rows.comment(CommentRows::Other);
        Comment *mine = rows.comment(CommentRows::Me);
        Comment *note = rows.comment(CommentRows::Other, 1, true, {{"type", "system"}});
        rows.append(CommentRows::item(read, CommentItem::TopRow));
        rows.append(CommentRows::item(read, CommentItem::Header));
        // The link's text and address hold entities, as the service writes them.
        CommentItem linked = CommentRows::item(
            other, CommentItem::Text,
            "<div>see <a href=\"https://a.test/?x=1&amp;y=2\">Tom &amp; Jerry</a> now</div>");
        parseHtmlLinks(linked);
        rows.append(linked);
        CommentItem picture = CommentRows::item(read, CommentItem::Image);
        picture.file = qobject_cast<CommentFile *>(other->commentFiles()->entityById(9));
        picture.endsTextRun = true;
        rows.append(picture);
        rows.append(CommentRows::item(mine, CommentItem::Text, "<div>my own words</div>"));
        rows.append(CommentRows::item(note, CommentItem::Note, "<div>a note</div>"));
        // Another user's comment as the model makes it: through the
        // whitelist. A quoted class value that holds a second href.
        CommentItem spoofed = CommentRows::item(read, CommentItem::Text, whitelisted(kSpoofed));
        spoofed.rowKey = "spoofed";
        parseHtmlLinks(spoofed);
        rows.append(spoofed);
        // A link whose text is another address.
        CommentItem posing = CommentRows::item(read, CommentItem::Text, whitelisted(kPosing));
        posing.rowKey = "posing";
        parseHtmlLinks(posing);
        rows.append(posing);
        rows.append(CommentRows::item(read, CommentItem::Text, "<div>plain words</div>"));
        rows.append(CommentRows::item(read, CommentItem::EditorRow));

        editor.resize(columnWidth(), 150);
        Globals::instance().setCommentEditor(&editor);
        view.setModel(&rows.model);
        view.setItemDelegate(delegate);
        view.setMouseTracking(true);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, background);
        view.setPalette(palette);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page.resize(columnWidth() + 200, 960);
        view.setGeometry(20, 30, columnWidth() + 160, 900);
        editor.raise();
        page.show();
        [this] {
            QVERIFY(QTest::qWaitForWindowExposed(&page));
        }();
        render(view.viewport());
    }
    ~Rows() { Globals::instance().setCommentEditor(nullptr); }

    QStyleOptionViewItem option(int row) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.font = view.font();
        option.fontMetrics = QFontMetrics(view.font());
        option.rect = view.visualRect(rows.model.index(row, 0));
        return option;
    }
    QRect content(int row) const
    {
        return Geometry::contentRect(option(row).rect, 1, row, rows.model.rowCount());
    }
    QRect reply(int row) const
    {
        return Geometry::replyZone(content(row), option(row).fontMetrics);
    }
    QRect star(int row) const
    {
        return Geometry::starZone(Geometry::columnBand(option(row).rect), content(row),
                                  option(row).fontMetrics);
    }
    static QString whitelisted(const QString &html)
    {
        return html::safeInnerHtml(html::HtmlDocument::parse(html).body());
    }
    // Over the middle of the first line's text of a row.
    QPoint textAt(int row, const QString &before) const
    {
        const QFontMetrics metrics(view.font());
        return content(row).topLeft()
            + QPoint(metrics.horizontalAdvance(before) + 2, metrics.height() / 2);
    }
    QPoint linkAt() const
    {
        const QFontMetrics metrics(view.font());
        return content(Linked).topLeft()
            + QPoint(metrics.horizontalAdvance("see Tom"), metrics.height() / 2);
    }
    QPoint tileAt() const
    {
        return Geometry::attachmentRect(content(Picture).width(), content(Picture),
                                        rows.at(Picture))
            ->center();
    }
    QPoint zone(int row, const QString &name) const
    {
        if (name == "reply")
            return reply(row).center();
        if (name == "star")
            return star(row).center();
        if (name == "link")
            return linkAt();
        if (name == "tile")
            return tileAt();
        if (name == "belowEditor")
            return QPoint(content(row).center().x(), option(row).rect.bottom() - 3);
        return QPoint(content(row).right() - 20, content(row).center().y());
    }
    void move(const QPoint &at)
    {
        QMouseEvent event(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void click(const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(view.viewport(), button, {}, at);
        QTest::mouseRelease(view.viewport(), button, {}, at);
    }
    void wheel(const QPoint &at)
    {
        QWheelEvent event(QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

    CommentRows rows;
    qint64 clock = 0;
    QWidget page;
    CommentEditor editor;
    CommentsView view;
    CommentItemCacheDelegate *delegate;
};

// Names of the delegate's signals in the order they came.
struct Emitted
{
    explicit Emitted(CommentItemCacheDelegate *delegate)
    {
        QObject::connect(delegate, &CommentItemCacheDelegate::commentRead,
                         [this](const CommentItem &) { names << "read"; });
        QObject::connect(delegate, &CommentItemCacheDelegate::commentReply,
                         [this](const CommentItem &) { names << "reply"; });
        QObject::connect(delegate, &CommentItemCacheDelegate::commentStar,
                         [this](const CommentItem &) { names << "star"; });
        QObject::connect(delegate, &CommentItemCacheDelegate::commentItemContentActivate,
                         [this](const CommentItem &) { names << "content"; });
        QObject::connect(delegate, &CommentItemCacheDelegate::commentHyperlinkActivated,
                         [this](const QString &url) { names << "link " + url; });
    }
    QStringList names;
};

// Another user's comment of 5,000 links, as the comments page shows it: the
// comments model, the view and the delegate joined as the page joins them.
struct LongComment
{
    explicit LongComment(bool anchors)
        : editor(&page)
        , view(&page, [this] { return clock += 1000; })
        , delegate(new CommentItemCacheDelegate(&view))
        , model(&collection)
    {
        QString text = "<p>";
        for (int i = 0; i < 5000; ++i) {
            const QString link = address(i);
            text += anchors ? QString("<a href=\"%1\">%1</a> ").arg(link) : link + ' ';
        }
        collection.setFromJsonArray({QJsonObject {{"id", 1},
                                                  {"id_user", CommentRows::Other},
                                                  {"is_read", true},
                                                  {"is_active", true},
                                                  {"author_name", "Ada Lane"},
                                                  {"text", text + "</p>"}}});
        editor.resize(columnWidth(), 150);
        Globals::instance().setCommentEditor(&editor);
        connectCommentsList(&model, &view, delegate);
        view.setMouseTracking(true);
        page.resize(columnWidth() + 200, 960);
        view.setGeometry(20, 30, columnWidth() + 160, 900);
        page.show();
        [this] {
            QVERIFY(QTest::qWaitForWindowExposed(&page));
        }();
        render(view.viewport());
    }
    ~LongComment() { Globals::instance().setCommentEditor(nullptr); }

    static QString address(int i)
    {
        return QString("https://example.test/p/%1").arg(i, 5, 10, QChar('0'));
    }
    CommentItem at(int row) const
    {
        return model.index(row).data(CommentsModel::ItemRole).value<CommentItem>();
    }
    QRect content(int row) const
    {
        return Geometry::contentRect(view.visualRect(model.index(row)), 1, row, model.rowCount());
    }
    // Over the middle of the first character of link i of the text row,
    // the view scrolled to show it; null when the row does not show it.
    QPoint linkAt(int i)
    {
        const CommentItem item = at(Text);
        const HtmlLinkPositions links = Globals::instance().htmlLinkCache().value(item.rowKey);
        const auto document
            = Geometry::rowTextDocument(item.html, content(Text).width(), view.font());
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            if (it.value().url != address(i))
                continue;
            const QTextCursor found = findLinkText(*document, it.key(), it.value());
            if (found.isNull())
                return QPoint();
            const QTextBlock block = found.block();
            // Laid out first: a block has its lines once it was.
            const QRectF box = document->documentLayout()->blockBoundingRect(block);
            const int inBlock = found.selectionStart() - block.position();
            const QTextLine line = block.layout()->lineForTextPosition(inBlock);
            if (!line.isValid())
                return QPoint();
            const QPointF inRow = box.topLeft()
                + QPointF(line.cursorToX(inBlock) + 3, line.y() + line.height() / 2);
            int y = content(Text).top() + int(inRow.y());
            if (y < 20 || y > view.viewport()->height() - 20) {
                view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + y
                                                   - view.viewport()->height() / 2);
                render(view.viewport());
            }
            return content(Text).topLeft() + inRow.toPoint();
        }
        return QPoint();
    }
    void click(const QPoint &at)
    {
        QTest::mouseMove(view.viewport(), at);
        QTest::mouseMove(view.viewport(), at + QPoint(1, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at + QPoint(1, 0));
    }

    enum Row { Top, Header, Text, More };
    qint64 clock = 0;
    QWidget page;
    CommentEditor editor;
    CommentsView view;
    CommentItemCacheDelegate *delegate;
    EntityCollection collection {newComment};
    CommentsModel model;
};

} // namespace

class TestCommentInteraction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }

    void clicks_data();
    void clicks();
    void linkHoverShowsTheHand();
    void linkOpensWhatItShows_data();
    void linkOpensWhatItShows();
    void hoverControls_data();
    void hoverControls();
    void typingLineUnderTheLastComment();
    void editorAndBarPlacedByPaint();
    void longCommentLinksAndShowMore_data();
    void longCommentLinksAndShowMore();
};

void TestCommentInteraction::clicks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("rightButton");
    QTest::addColumn<bool>("wheelFirst");
    QTest::addColumn<QStringList>("emitted");
    const QString link = "link https://a.test/?x=1&y=2";
    QTest::newRow("unread text") << int(Rows::Linked) << "text" << 2 << false << false
                                 << QStringList {"read"};
    QTest::newRow("unread text, clicked again")
        << int(Rows::Linked) << "text" << 2 << false << false << QStringList {"read"};
    QTest::newRow("reply zone: no link test")
        << int(Rows::Linked) << "reply" << 2 << false << false << QStringList {"read", "reply"};
    QTest::newRow("star zone") << int(Rows::Plain) << "star" << 2 << false << false
                               << QStringList {"star"};
    QTest::newRow("link, entities read")
        << int(Rows::Linked) << "link" << 2 << false << false << QStringList {"read", link};
    QTest::newRow("tile after the first move only")
        << int(Rows::Picture) << "tile" << 1 << false << false << QStringList {};
    QTest::newRow("tile after a move on it")
        << int(Rows::Picture) << "tile" << 2 << false << false << QStringList {"content"};
    QTest::newRow("reply zone on the first move")
        << int(Rows::Plain) << "reply" << 1 << false << false << QStringList {"reply"};
    QTest::newRow("own comment: reply zone")
        << int(Rows::Mine) << "reply" << 2 << false << false << QStringList {};
    QTest::newRow("own comment: star zone")
        << int(Rows::Mine) << "star" << 2 << false << false << QStringList {};
    QTest::newRow("note: reply zone")
        << int(Rows::Note) << "reply" << 2 << false << false << QStringList {};
    QTest::newRow("header: star zone")
        << int(Rows::Header) << "star" << 2 << false << false << QStringList {};
    QTest::newRow("below the editor")
        << int(Rows::Editor) << "belowEditor" << 2 << false << false << QStringList {};
    QTest::newRow("right button on a link")
        << int(Rows::Linked) << "link" << 2 << true << false << QStringList {};
    QTest::newRow("while the wheel turns")
        << int(Rows::Linked) << "link" << 2 << false << true << QStringList {};
}

void TestCommentInteraction::clicks()
{
    QFETCH(int, row);
    QFETCH(QString, zone);
    QFETCH(int, moves);
    QFETCH(bool, rightButton);
    QFETCH(bool, wheelFirst);
    QFETCH(QStringList, emitted);
    Rows f;
    Emitted spy(f.delegate);
    // Out of every row first, so that the first move below enters the row.
    f.move(f.zone(Rows::Header, "text"));
    const QPoint at = f.zone(row, zone);
    for (int i = 0; i < moves; ++i)
        f.move(at + QPoint(i, 0));
    if (wheelFirst)
        f.wheel(at);
    f.click(at + QPoint(moves - 1, 0), rightButton ? Qt::RightButton : Qt::LeftButton);
    if (QByteArray(QTest::currentDataTag()).endsWith("clicked again"))
        f.click(at + QPoint(moves - 1, 0));
    if (QByteArray(QTest::currentDataTag()).endsWith("clicked again"))
        emitted << "read";
    QCOMPARE(spy.names, emitted);
}

void TestCommentInteraction::linkHoverShowsTheHand()
{
    Rows f;
    f.move(f.linkAt());
    f.move(f.linkAt() + QPoint(1, 0));
    QVERIFY(f.delegate->isHoveringActiveZone());
    f.move(f.linkAt() + QPoint(2, 0));
    QCOMPARE(f.view.cursor().shape(), Qt::PointingHandCursor);
    f.move(f.zone(Rows::Linked, "text"));
    QVERIFY(!f.delegate->isHoveringActiveZone());
    f.move(f.zone(Rows::Linked, "text") + QPoint(1, 0));
    QCOMPARE(f.view.cursor().shape(), Qt::ArrowCursor);
}

void TestCommentInteraction::linkOpensWhatItShows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("target");
    QTest::newRow("href inside a class value") << int(Rows::Spoofed) << "vis"
                                               << "https://good.example/";
    QTest::newRow("address text, other target") << int(Rows::Posing) << "go https://go"
                                                << "https://evil.example/";
    QTest::newRow("entities in text and address") << int(Rows::Linked) << "see Tom"
                                                  << "https://a.test/?x=1&y=2";
}

// What a click opens is the href of the link under the pointer, and resting
// the pointer there shows that address before any click.
void TestCommentInteraction::linkOpensWhatItShows()
{
    QFETCH(int, row);
    QFETCH(QString, before);
    QFETCH(QString, target);
    Rows f;
    Emitted spy(f.delegate);
    QToolTip::hideText();
    const QPoint at = f.textAt(row, before);
    QTest::mouseMove(f.view.viewport(), f.zone(Rows::Header, "text"));
    QTest::mouseMove(f.view.viewport(), at);
    QTest::mouseMove(f.view.viewport(), at + QPoint(1, 0));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), target);
    for (QWidget *tip : QApplication::topLevelWidgets()) {
        if (tip->inherits("QTipLabel") && tip->isVisible())
            keepArtefact(*tip, QString("tooltip-%1").arg(row));
    }
    f.click(at + QPoint(1, 0));
    const bool unread = !f.rows.at(row).comment->isRead();
    QCOMPARE(spy.names,
             (unread ? QStringList {"read"} : QStringList {}) + QStringList {"link " + target});
    QToolTip::hideText();
}

void TestCommentInteraction::hoverControls_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("wheel");
    QTest::newRow("another user's text") << int(Rows::Plain) << "text" << true << false;
    QTest::newRow("on the reply button") << int(Rows::Plain) << "reply" << true << false;
    QTest::newRow("on the star") << int(Rows::Plain) << "star" << true << false;
    QTest::newRow("own comment") << int(Rows::Mine) << "text" << false << false;
    QTest::newRow("header") << int(Rows::Header) << "text" << false << false;
    QTest::newRow("note") << int(Rows::Note) << "text" << false << false;
    QTest::newRow("while wheel-scrolling") << int(Rows::Plain) << "text" << false << true;
}

void TestCommentInteraction::hoverControls()
{
    QFETCH(int, row);
    QFETCH(QString, zone);
    QFETCH(bool, shown);
    QFETCH(bool, wheel);
    Rows f;
    const QPoint at = f.zone(row, zone);
    f.move(at);
    f.move(at + QPoint(1, 0));
    if (wheel)
        f.wheel(at);
    const QImage image = render(f.view.viewport());
    keepArtefact(image, QString("hover-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    const QRect content = f.content(row);
    const QRect reply = f.reply(row);
    const QRect star = f.star(row);
    const int barX = content.left() - (scaledPx(25) / 2 + scaledPx(8)) - 1;
    const QColor bar(0x69, 0xa2, 0xef);
    QCOMPARE(shows(image, QRect(barX, content.top(), 2, content.height()), bar), shown);
    const QColor button = zone == "reply" ? QColor(0xe0, 0xe0, 0xe0) : QColor(0xec, 0xec, 0xec);
    QCOMPARE(near(image.pixelColor(reply.left() + 2, reply.center().y()), button, 2), shown);
    // The reply glyph in black on the button.
    QCOMPARE(shows(image, reply.adjusted(2, 2, -2, -2), Qt::black, 60), shown);
    if (zone == "star") {
        QVERIFY(shows(image, star, QColor(0xe9, 0xe9, 0xe9), 2));
        QVERIFY(shows(image, star, QColor(0xc4, 0x45, 0x12), 40));
    } else {
        QCOMPARE(shows(image, star, QColor(Qt::gray), 30), shown);
        QVERIFY(!shows(image, star, QColor(0xc4, 0x45, 0x12), 40));
    }
    if (shown)
        QCOMPARE(f.editor.replyRow(), row);
}

void TestCommentInteraction::typingLineUnderTheLastComment()
{
    Rows f;
    f.editor.setTicketId(3);
    f.editor.onUserTyping(3, "Bo Vale");
    QVERIFY(!f.editor.typingText().isEmpty());
    const QImage image = render(f.view.viewport());
    keepArtefact(image, "typing");
    const QRect band = Geometry::columnBand(f.option(Rows::Plain).rect);
    const QPoint baseline(band.left() + scaledPx(50), band.bottom() - scaledPx(2));
    const QRect ink = PaintFixtures::inkBox(
        image.copy(QRect(band.left(), band.top(), band.width() / 2, band.height())),
        [](const QColor &c) { return qAbs(c.red() - 0x80) < 40 && qAbs(c.red() - c.blue()) < 8; });
    QVERIFY(!ink.isEmpty());
    QVERIFY2(qAbs(ink.left() + band.left() - baseline.x()) <= 2,
             qPrintable(QString::number(ink.left())));
    // Letters stand on the baseline; only descenders go below it.
    QVERIFY(ink.bottom() + band.top() <= baseline.y() + QFontMetrics(f.view.font()).descent());
    QVERIFY(ink.bottom() + band.top() >= baseline.y() - 1);
    // The editor sits in its row, m(10) below the row's top.
    const QRect editorRow = f.option(Rows::Editor).rect;
    QCOMPARE(f.view.viewport()->mapFromGlobal(f.editor.mapToGlobal(QPoint(0, 0))).y(),
             editorRow.top() + scaledPx(10));
}

// Painting centres the control bar in the viewport m(10) below row 0's top,
// and the editor in its own row; while it answers inline, any painted row
// puts it under the answered row, until it is at the bottom again.
void TestCommentInteraction::editorAndBarPlacedByPaint()
{
    Rows f;
    QWidget bar(&f.page);
    bar.resize(scaledPx(300), scaledPx(30));
    bar.show();
    Globals::instance().setCommentsControlBar(&bar);
    // Row 0 is as tall as the bar: measured again.
    f.delegate->clearCache();
    f.view.doItemsLayout();
    const QWidget *viewport = f.view.viewport();
    const auto at = [viewport](const QWidget &widget) {
        return viewport->mapFromGlobal(widget.mapToGlobal(QPoint(0, 0)));
    };
    const auto centredX = [viewport](const QWidget &widget) {
        return (viewport->rect().left() + viewport->rect().right()) / 2 - (widget.width() - 1) / 2;
    };
    render(f.view.viewport());
    QCOMPARE(
        at(bar),
        QPoint(centredX(bar), Geometry::columnBand(f.option(Rows::Top).rect).top() + scaledPx(10)));
    const int editorRowTop = Geometry::columnBand(f.option(Rows::Editor).rect).top() + scaledPx(10);
    QCOMPARE(at(f.editor), QPoint(centredX(f.editor), editorRowTop));

    f.editor.setReplyRow(Rows::Linked);
    f.editor.replyComment(3, f.rows.at(Rows::Linked).comment->id(), f.rows.at(Rows::Linked).dataUid,
                          "Ada Lane", f.rows.at(Rows::Linked).html);
    QVERIFY(f.editor.isReplyMode() && !f.editor.isAtBottom());
    render(f.view.viewport());
    QCOMPARE(at(f.editor), QPoint(centredX(f.editor), f.option(Rows::Linked).rect.bottom()));
    keepArtefact(f.page, "inline-reply");
    // Any painted row brings it back there.
    f.editor.move(f.editor.x(), 0);
    f.view.viewport()->repaint(f.option(Rows::Plain).rect);
    QCOMPARE(at(f.editor).y(), f.option(Rows::Linked).rect.bottom());
    // At the bottom it goes back into the editor row.
    f.editor.setAtBottom(true);
    render(f.view.viewport());
    QCOMPARE(at(f.editor).y(),
             Geometry::columnBand(f.option(Rows::Editor).rect).top() + scaledPx(10));
    Globals::instance().setCommentsControlBar(nullptr);
}

void TestCommentInteraction::longCommentLinksAndShowMore_data()
{
    QTest::addColumn<bool>("anchors");
    QTest::newRow("5,000 anchors") << true;
    QTest::newRow("5,000 bare addresses") << false;
}

// A comment of 5,000 links shows its beginning with its links, and "Show
// more" under it: a click there opens nothing and shows more, whose links a
// click opens as well.
void TestCommentInteraction::longCommentLinksAndShowMore()
{
    QFETCH(bool, anchors);
    LongComment f(anchors);
    Emitted spy(f.delegate);
    QVERIFY(f.at(LongComment::More).showsMore);
    QCOMPARE(f.at(LongComment::More + 1).type, int(CommentItem::EditorRow));
    keepArtefact(f.page, QString("long-comment-%1").arg(anchors ? "anchors" : "bare"));
    // The first link and the last one shown.
    const HtmlLinkPositions shown
        = Globals::instance().htmlLinkCache().value(f.at(LongComment::Text).rowKey);
    QVERIFY(shown.size() > 20);
    const int lastShown = shown.size() - 1;
    QVERIFY(f.linkAt(lastShown + 1).isNull());
    for (int i : {0, lastShown}) {
        const QPoint link = f.linkAt(i);
        QVERIFY2(!link.isNull(), qPrintable(QString::number(i)));
        f.click(link);
        QCOMPARE(spy.names.value(spy.names.size() - 1), "link " + LongComment::address(i));
    }
    spy.names.clear();

    f.view.verticalScrollBar()->setValue(f.view.verticalScrollBar()->maximum());
    render(f.view.viewport());
    QSignalSpy reset(&f.model, &CommentsModel::modelReset);
    const QRect more = f.content(LongComment::More);
    f.click(more.topLeft()
            + QPoint(QFontMetrics(f.view.font()).horizontalAdvance("Sh"),
                     QFontMetrics(f.view.font()).height() / 2));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(spy.names, QStringList());
    QVERIFY(f.at(LongComment::More).showsMore);
    render(f.view.viewport());
    keepArtefact(f.page, QString("long-comment-more-%1").arg(anchors ? "anchors" : "bare"));
    // Links beyond the first part are links now and open what they show.
    const QPoint next = f.linkAt(lastShown + 1);
    QVERIFY(!next.isNull());
    f.click(next);
    QCOMPARE(spy.names, QStringList {"link " + LongComment::address(lastShown + 1)});
}

QTEST_MAIN(TestCommentInteraction)
#include "tst_commentinteraction.moc"
