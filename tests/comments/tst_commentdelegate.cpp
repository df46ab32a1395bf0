// The comment row delegate: painting of the sheet and the rows (by grab,
// with pixel probes), relative times, the row caches and their budget, the
// selection's row texts.

#include "../widgets/widgetfixtures.h"
#include "commentrowsfixture.h"

#include "comments/commentdelegate.h"
#include "comments/commenteditor.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentrowtime.h"
#include "comments/commentslist.h"
#include "comments/commentsmodel.h"
#include "comments/commentsview.h"
#include "entities/entitycollection.h"
#include "widgets/formmetrics.h"

#include <QScrollBar>

using namespace WidgetFixtures;
namespace Geometry = CommentRowGeometry;

namespace {

const QColor background(0xe8, 0xe8, 0xe8);
const QDateTime created = QDateTime(QDate(2026, 12, 27), QTime(9, 0), Qt::UTC);

QJsonObject seenBy(int count)
{
    QJsonArray seen;
    for (int i = 0; i < count; ++i)
        seen.append(QJsonObject {{"id", 100 + i}});
    return {{"seen_by", seen}};
}

// One task's comments as the comments model lays them out, in a view with
// the delegate, shown offscreen on a grey background.
struct Sheet
{
    enum Row {
        Top,
        FirstHeader,
        FirstText,
        SystemNote,
        Rule,
        UnreadText,
        EditedMark,
        MyHeader,
        StarredText,
        MyPlainText,
        ReplyHeader,
        ReplyText,
        Editor
    };

    explicit Sheet(int viewHeight = 900)
        : delegate(new CommentItemCacheDelegate(&view, [this] { return now; }))
    {
        Comment *first = rows.comment(CommentRows::Other);
        Comment *system = rows.comment(CommentRows::Other, 1, true, {{"type", "system"}});
        Comment *unread = rows.comment(CommentRows::Other, 1, false, {{"is_edited", true}});
        Comment *mine = rows.comment(CommentRows::Me, 1, true, seenBy(2));
        Comment *starred = rows.comment(CommentRows::Me, 1, false,
                                        QJsonObject {{"sections", QJsonArray {"s-1"}}});
        Comment *plain = rows.comment(CommentRows::Me, 1, true);
        Comment *reply = rows.comment(CommentRows::Other, 3);

        rows.append(CommentRows::item(first, CommentItem::TopRow));
        rows.append(CommentRows::item(first, CommentItem::Header));
        rows.append(text(first, "<div>The first comment, with some words to read.</div>"));
        rows.append(text(system,
                         "<div style='color:green;font-style: italic;'>Status changed"
                         "</div>",
                         CommentItem::Note));
        rows.append(CommentRows::item(first, CommentItem::Separator));
        rows.append(text(unread, "<div>Unread words.</div>"));
        rows.append(text(unread, "<div style='color:gray;'>edited</div>", CommentItem::Edited));
        rows.append(CommentRows::item(mine, CommentItem::Header));
        CommentItem star = text(starred, "<div>A starred section of mine.</div>");
        star.dataUid = "s-1";
        rows.append(star);
        rows.append(text(plain, "<div>Mine, seen by nobody yet.</div>"));
        rows.append(CommentRows::item(reply, CommentItem::Header));
        rows.append(text(reply, "<div>A reply two levels down.</div>"));
        rows.append(CommentRows::item(reply, CommentItem::EditorRow));

        editor.resize(columnWidth(), 120);
        Globals::instance().setCommentEditor(&editor);
        view.setModel(&rows.model);
        view.setItemDelegate(delegate);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, background);
        view.setPalette(palette);
        view.setFrameShape(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(columnWidth() + 160, viewHeight);
        view.show();
        [this] {
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }();
    }
    ~Sheet() { Globals::instance().setCommentEditor(nullptr); }

    static CommentItem text(Comment *comment, const QString &html, int type = CommentItem::Text)
    {
        CommentItem item = CommentRows::item(comment, type, html);
        item.endsTextRun = true;
        return item;
    }

    QRect rect(int row) const { return view.visualRect(rows.model.index(row, 0)); }
    QRect band(int row) const { return Geometry::columnBand(rect(row)); }
    QRect content(int row) const
    {
        const CommentItem item = rows.at(row);
        return Geometry::contentRect(rect(row), item.comment->depth(), row, rows.model.rowCount());
    }
    QImage grab() { return render(view.viewport()); }

    CommentRows rows;
    QDateTime now = created.addSecs(125);
    CommentEditor editor;
    CommentsView view;
    CommentItemCacheDelegate *delegate;
};

} // namespace

class TestCommentDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }

    void relativeTimes_data();
    void relativeTimes();
    void sheetAndShadow();
    void stateFills();
    void kindsAndMarks();
    void timesAndTicks();
    void editorRowFollowsItsHeight();
    void rowsAreRenderedOnce();
    void budgetEvictsAndRendersAgain();
    void cachesFollowTheModel();
    void bidiControlsDoNotReorder_data();
    void bidiControlsDoNotReorder();
    void selectionAcrossRows();
    void notACommentsView();
};

void TestCommentDelegate::relativeTimes_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<int>("serverAhead");
    QTest::addColumn<QString>("text");
    QTest::newRow("-5") << qint64(-5) << 0 << "just now";
    QTest::newRow("0") << qint64(0) << 0 << "just now";
    QTest::newRow("1") << qint64(1) << 0 << "1 sec";
    QTest::newRow("59") << qint64(59) << 0 << "59 sec";
    QTest::newRow("60") << qint64(60) << 0 << "1 min";
    QTest::newRow("3599") << qint64(3599) << 0 << "59 min";
    QTest::newRow("3600") << qint64(3600) << 0 << "1 hr";
    QTest::newRow("86399") << qint64(86399) << 0 << "23 hr";
    QTest::newRow("86400") << qint64(86400) << 0 << "1 day";
    QTest::newRow("172799") << qint64(172799) << 0 << "1 day";
    QTest::newRow("172800") << qint64(172800) << 0 << "2 days";
    QTest::newRow("service clock ahead") << qint64(50) << 20 << "1 min";
    QTest::newRow("service clock behind") << qint64(3) << -10 << "just now";
}

void TestCommentDelegate::relativeTimes()
{
    QFETCH(qint64, seconds);
    QFETCH(int, serverAhead);
    QFETCH(QString, text);
    CommentRows rows;
    Options *options = Globals::instance().options();
    options->setServerTimeDifference(serverAhead);
    const Comment *comment = rows.comment();
    QCOMPARE(comment->dtaCreate(), created);
    QCOMPARE(relativeTimeText(*comment, created.addSecs(seconds)), text);
    options->setServerTimeDifference(0);
}

void TestCommentDelegate::sheetAndShadow()
{
    Sheet sheet;
    const QImage image = sheet.grab();
    keepArtefact(image, "sheet");
    const QRect left(sheet.band(Sheet::FirstHeader).left() - 40, 0, 120, 160);
    keepArtefact(image.copy(left).scaled(left.size() * 4), "sheet-top-left-x4");
    const QRect bottom(left.left(), sheet.rect(Sheet::Editor).top() - 60, 120, 200);
    keepArtefact(image.copy(bottom).scaled(bottom.size() * 4), "sheet-bottom-left-x4");
    const QRect band = sheet.band(Sheet::FirstText);
    const int y = sheet.rect(Sheet::FirstText).top() + 2;
    // The same soft shadow beside the caps and the middle pieces.
    for (int dx : {-1, -3, -6}) {
        const int cap
            = image.pixelColor(band.left() + dx, sheet.rect(Sheet::FirstHeader).bottom() - 2).red();
        const int middle = image.pixelColor(band.left() + dx, y).red();
        QVERIFY2(qAbs(cap - middle) <= 3,
                 qPrintable(QString("%1: %2 %3").arg(dx).arg(cap).arg(middle)));
    }
    // White inside, the view's grey well outside, a shadow in between.
    QVERIFY(near(image.pixelColor(band.left() + 3, y), Qt::white));
    QVERIFY(near(image.pixelColor(band.right() - 3, y), Qt::white));
    QVERIFY(near(image.pixelColor(band.left() - scaledPx(10) - 8, y), background));
    const QColor shadow = image.pixelColor(band.left() - 2, y);
    QVERIFY2(shadow.red() < background.red() - 6, qPrintable(shadow.name()));
    QVERIFY(image.pixelColor(band.left() - 7, y).red() > shadow.red());
    // No seam between rows: the sheet runs on across row edges.
    const int edge = sheet.rect(Sheet::FirstText).bottom();
    for (int dy = -2; dy <= 2; ++dy)
        QVERIFY(near(image.pixelColor(band.left() + 3, edge + dy), Qt::white));
    const QColor shadowBelow = image.pixelColor(band.left() - 2, edge + 1);
    QVERIFY(qAbs(shadowBelow.red() - shadow.red()) <= 2);

    // The sheet's rounded top starts m(10) below the first header's top.
    const QRect top = sheet.band(Sheet::FirstHeader);
    const int sheetTop = top.top() + scaledPx(10);
    QVERIFY(near(image.pixelColor(top.center().x(), sheetTop + 2), Qt::white));
    QVERIFY(image.pixelColor(top.center().x(), sheetTop - 3).red() <= background.red());
    QVERIFY(!near(image.pixelColor(top.left(), sheetTop), Qt::white, 8));
    // Nothing of the sheet on the control bar's row.
    QVERIFY(near(image.pixelColor(top.center().x(), sheet.rect(Sheet::Top).top() + 1), background));
}

void TestCommentDelegate::stateFills()
{
    Sheet sheet;
    const QImage image = sheet.grab();
    keepArtefact(image, "state-fills");
    const auto outside = [&](int row) {
        return image.pixelColor(sheet.rect(row).left() + 3, sheet.rect(row).center().y());
    };
    const auto inBand = [&](int row) {
        const QRect band = sheet.band(row);
        return image.pixelColor(band.right() - 3, band.top() + 2);
    };
    // Unread: blue outside, pale blue on the column.
    QVERIFY(near(outside(Sheet::UnreadText), QColor(0x69, 0xa2, 0xef)));
    QVERIFY(near(inBand(Sheet::UnreadText), QColor(0xe1, 0xed, 0xfd)));
    // Unread and starred: the starred fills come last.
    QVERIFY(near(outside(Sheet::StarredText), QColor(Qt::yellow)));
    QVERIFY(near(inBand(Sheet::StarredText), QColor(0xfa, 0xfa, 0xd2)));
    // The star glyph in its square at the column's bottom left.
    const QRect band = sheet.band(Sheet::StarredText);
    const QRect content = sheet.content(Sheet::StarredText);
    const int side = qMin(content.height(), sheet.view.fontMetrics().height() + scaledPx(4));
    const QRect star(band.left() + scaledPx(10), band.bottom() - side, side, side);
    QVERIFY(shows(image, star, QColor(0xc4, 0x45, 0x12), 30));
    QVERIFY(!shows(image, star.translated(0, -sheet.rect(Sheet::StarredText).height()),
                   QColor(0xc4, 0x45, 0x12), 30));
    // Read rows and the rows of the bar and the editor get no fills.
    QVERIFY(near(outside(Sheet::FirstText), background));
    QVERIFY(near(inBand(Sheet::FirstText), Qt::white));
    QVERIFY(near(outside(Sheet::Editor), background));
    QVERIFY(near(outside(Sheet::Top), background));
}

void TestCommentDelegate::kindsAndMarks()
{
    Sheet sheet;
    const QImage image = sheet.grab();
    keepArtefact(image, "kinds");
    // The note: dark green italic at 7/8 of the font, one line m(10) down.
    const QRect note = sheet.content(Sheet::SystemNote);
    const QRect noteInk = PaintFixtures::inkBox(image.copy(note), [](const QColor &c) {
        return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
    });
    QVERIFY(!noteInk.isEmpty());
    QVERIFY(noteInk.top() >= scaledPx(10) - 1);
    QVERIFY(shows(image, note, QColor(Qt::darkGreen), 40));
    // "edited" in grey at m(10).
    const QRect edited = sheet.content(Sheet::EditedMark);
    const QRect editedInk = PaintFixtures::inkBox(image.copy(edited), [](const QColor &c) {
        return c.red() < 200 && qAbs(c.red() - c.blue()) < 12;
    });
    QVERIFY(!editedInk.isEmpty());
    QVERIFY2(editedInk.height() <= scaledPx(10) + 2,
             qPrintable(QString::number(editedInk.height())));
    QVERIFY(editedInk.top() >= scaledPx(10) - 1);
    // The separator: a light grey line across the content's middle.
    const QRect rule = sheet.content(Sheet::Rule);
    const int ruleY = (rule.top() + rule.bottom()) / 2;
    const QColor ruleInk = image.pixelColor(rule.center().x(), ruleY);
    QVERIFY2(ruleInk.red() < 235 && qAbs(ruleInk.red() - ruleInk.blue()) < 4,
             qPrintable(ruleInk.name()));
    QVERIFY(near(image.pixelColor(rule.center().x(), ruleY - 3), Qt::white));
    // The header: the author's name in #1660a1 right of the avatar.
    const QRect header = sheet.content(Sheet::FirstHeader);
    QVERIFY(shows(image,
                  QRect(header.left() + scaledPx(43), header.top() + scaledPx(8), scaledPx(120),
                        scaledPx(33)),
                  QColor(0x16, 0x60, 0xa1), 40));
    QVERIFY(shows(image,
                  QRect(header.left(), header.top() + scaledPx(10), scaledPx(33), scaledPx(33)),
                  QColor(0xed, 0x87, 0x4f), 20));
    // Depth guides: two on the depth-3 reply, none at depth 1.
    const QRect reply = sheet.content(Sheet::ReplyText);
    const int y = reply.center().y();
    for (int i = 1; i <= 2; ++i) {
        const int x = reply.left() - scaledPx(25) * i - 1;
        QVERIFY2(near(image.pixelColor(x, y), QColor(Qt::lightGray), 16),
                 qPrintable(QString::number(i)));
    }
    QVERIFY(near(image.pixelColor(reply.left() - 3 * scaledPx(25) - 1, y), Qt::white));
    const QRect first = sheet.content(Sheet::FirstText);
    QVERIFY(near(image.pixelColor(first.left() - scaledPx(25) - 1, first.center().y()), Qt::white));
    // The editor row has no guides even though its comment is a reply.
    const QRect editor = sheet.content(Sheet::Editor);
    QVERIFY(near(image.pixelColor(editor.left() - scaledPx(25) - 1, editor.top() + 4), Qt::white));
}

void TestCommentDelegate::timesAndTicks()
{
    Sheet sheet;
    const QImage image = sheet.grab();
    keepArtefact(image, "times");
    const int tick = scaledPx(17);
    const int tickHeight = tick * 138 / 229;
    const auto tickArea = [&](int row, int heightOfBox) {
        const QRect band
            = sheet.band(row).translated(0, row == Sheet::FirstHeader ? scaledPx(30) : 0);
        const int right = band.right() - scaledPx(30);
        return QRect(right - tick + 1, band.top() + (heightOfBox - tickHeight) / 2, tick,
                     tickHeight);
    };
    const auto timeArea = [&](int row, int heightOfBox) {
        const QRect band
            = sheet.band(row).translated(0, row == Sheet::FirstHeader ? scaledPx(30) : 0);
        return QRect(band.right() - scaledPx(30) - 120, band.top(), 120 - tick, heightOfBox);
    };
    const QColor grey(Qt::gray);
    const QColor read(0x34, 0x76, 0xd4);
    const QColor sent(0x9a, 0x9a, 0x9a);
    const int line = sheet.view.fontMetrics().height();
    // Row 1's time sits m(30) lower, on the header's m(33) box.
    QVERIFY(shows(image, timeArea(Sheet::FirstHeader, scaledPx(33)), grey, 30));
    QVERIFY(!shows(image, tickArea(Sheet::FirstHeader, scaledPx(33)), read, 30));
    QVERIFY(!shows(image, tickArea(Sheet::FirstHeader, scaledPx(33)), sent, 16));
    // Another row of the same comment has no time of its own.
    QVERIFY(!shows(image, timeArea(Sheet::FirstText, line), grey, 30));
    // My comment seen by others: the double tick; seen by nobody: one tick.
    QVERIFY(shows(image, tickArea(Sheet::MyHeader, scaledPx(33)), read, 30));
    QVERIFY(shows(image, tickArea(Sheet::MyPlainText, line), sent, 16));
    QVERIFY(!shows(image, tickArea(Sheet::MyPlainText, line), read, 30));
    // The control bar's row never shows one.
    QVERIFY(!shows(image, timeArea(Sheet::Top, scaledPx(33)), grey, 30));
}

void TestCommentDelegate::editorRowFollowsItsHeight()
{
    Sheet sheet(1400);
    // The sheet's rounded bottom closes under the editor's writing frame.
    const auto capBottom = [&] {
        const int extent = sheet.editor.heightWithoutControls() - scaledPx(4);
        return sheet.band(Sheet::Editor).top() + extent - 1 + 2 * (scaledPx(1) + scaledPx(3));
    };
    const int x = sheet.band(Sheet::Editor).center().x();
    QImage image = sheet.grab();
    QVERIFY(sheet.delegate->hasRowPixmap(Sheet::Editor));
    int bottom = capBottom();
    QVERIFY(bottom > sheet.band(Sheet::Editor).top() + scaledPx(20));
    QVERIFY(near(image.pixelColor(x, bottom - 3), Qt::white));
    QVERIFY(!near(image.pixelColor(x, bottom + 3), Qt::white, 4));
    // The line under the editor's top edge.
    QVERIFY(near(image.pixelColor(x, sheet.band(Sheet::Editor).top() + scaledPx(10) - 1),
                 QColor(0xde, 0xde, 0xde), 16));

    sheet.editor.resize(sheet.editor.width(), 300);
    sheet.view.doItemsLayout();
    image = sheet.grab();
    keepArtefact(image, "editor-grown");
    QCOMPARE(sheet.rect(Sheet::Editor).height(), 300 + scaledPx(30) + scaledPx(10));
    // Rendered again: the sheet reaches down to the grown frame.
    QVERIFY(capBottom() > bottom + 100);
    bottom = capBottom();
    QVERIFY(near(image.pixelColor(x, bottom - 3), Qt::white));
    QVERIFY(!near(image.pixelColor(x, bottom + 3), Qt::white, 4));
}

void TestCommentDelegate::rowsAreRenderedOnce()
{
    Sheet sheet;
    const QImage first = sheet.grab();
    for (int row = 1; row < sheet.rows.model.rowCount(); ++row)
        QVERIFY2(sheet.delegate->hasRowPixmap(row), qPrintable(QString::number(row)));
    QVERIFY(!sheet.delegate->hasRowPixmap(Sheet::Top));
    // A stored row is drawn as stored: a text change shows only after the
    // row is dropped.
    const QRect text = sheet.content(Sheet::FirstText);
    CommentItem changed = sheet.rows.at(Sheet::FirstText);
    changed.html = "<div><b>XXXXXXXX XXXXXXXX XXXXXXXX</b></div>";
    sheet.rows.replace(Sheet::FirstText, changed);
    sheet.delegate->removeFromCache(-1);
    QCOMPARE(sheet.grab().copy(text), first.copy(text));
    sheet.delegate->removeFromCache(Sheet::FirstText);
    QVERIFY(sheet.grab().copy(text) != first.copy(text));
}

void TestCommentDelegate::budgetEvictsAndRendersAgain()
{
    Sheet sheet;
    const QImage full = sheet.grab();
    // Room for about half the rows: the rows painted first are dropped.
    const int budget = sheet.delegate->rowPixmapBytes() / 2;
    QVERIFY(budget > 0);
    sheet.delegate->setRowPixmapBudget(budget);
    QVERIFY(sheet.delegate->rowPixmapBytes() <= budget);
    sheet.delegate->clearCache();
    const QImage again = sheet.grab();
    QVERIFY(sheet.delegate->rowPixmapBytes() <= budget);
    QVERIFY(!sheet.delegate->hasRowPixmap(Sheet::FirstHeader));
    QVERIFY(sheet.delegate->hasRowPixmap(Sheet::Editor));
    // Dropped rows come back as they were.
    QCOMPARE(again, full);
    QCOMPARE(sheet.grab(), full);
}

void TestCommentDelegate::cachesFollowTheModel()
{
    CommentRows fixture;
    EntityCollection comments(newComment);
    CommentsModel model(&comments);
    CommentsView view;
    auto *delegate = new CommentItemCacheDelegate(&view);
    connectCommentsList(&model, &view, delegate);
    QCOMPARE(view.model(), &model);
    QCOMPARE(view.itemDelegate(), delegate);
    const auto comment = [](int id, const QString &text) {
        return QJsonObject {{"id", id}, {"id_user", 5}, {"is_active", true}, {"text", text}};
    };
    comments.setFromJsonArray({comment(1, "<div>a</div>"),
                               comment(2, "<div>b</div><div>c</div><div>d</div>"),
                               comment(3, "<div>e</div>")});
    // Rows: 0 bar, 1 header, 2 a, 3-5 b c d, 6 e, 7 editor.
    QCOMPARE(model.rowCount(), 8);
    view.resize(columnWidth() + 100, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    render(view.viewport());
    for (int row : {2, 3, 4, 5, 6})
        QVERIFY(delegate->hasRowPixmap(row) && delegate->hasRowHeight(row));

    // Comment 2 changed: its rows 3 to 5 are dropped, the others kept.
    comments.entityById(2)->fromJson(comment(2, "<div>b</div><div>c</div><div>d</div>"));
    for (int row : {3, 4, 5})
        QVERIFY2(!delegate->hasRowPixmap(row) && !delegate->hasRowHeight(row),
                 qPrintable(QString::number(row)));
    for (int row : {2, 6})
        QVERIFY(delegate->hasRowPixmap(row) && delegate->hasRowHeight(row));
    // One data change over a range drops every row in it.
    render(view.viewport());
    emit model.dataChanged(model.index(3), model.index(5));
    for (int row : {3, 4, 5})
        QVERIFY(!delegate->hasRowPixmap(row));
    QVERIFY(delegate->hasRowPixmap(6));

    // A rebuild empties both caches, with the view's updates off meanwhile.
    render(view.viewport());
    bool updatesDuringRebuild = true;
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this,
            [&] { updatesDuringRebuild = view.updatesEnabled(); });
    comments.setFromJsonArray({comment(4, "<div>f</div>")});
    QVERIFY(!updatesDuringRebuild);
    QVERIFY(view.updatesEnabled());
    for (int row = 0; row < 8; ++row)
        QVERIFY(!delegate->hasRowPixmap(row) && !delegate->hasRowHeight(row));
}

void TestCommentDelegate::bidiControlsDoNotReorder_data()
{
    // A comment from the service with NAME put in one place.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("author");
    QTest::newRow("comment text") << "<div>Take NAME now</div>"
                                  << "Ada Lane";
    QTest::newRow("attachment") << "<div><span class=\"bu-file\"><a href=\"https://files.test/f\">"
                                   "NAME</a></span></div>"
                                << "Ada Lane";
    QTest::newRow("author") << "<div>Hello</div>"
                            << "NAME";
}

// A name with a right-to-left override ("gnp.exe" that shows as "exe.png")
// in a comment from the service reads in the comments list as it is
// written: the list is the list of the name without the control, pixel for
// pixel, and not the list of the name that the override shows.
void TestCommentDelegate::bidiControlsDoNotReorder()
{
    QFETCH(QString, text);
    QFETCH(QString, author);
    CommentRows fixture;
    const auto list = [&](const QString &name) {
        EntityCollection comments(newComment);
        CommentsModel model(&comments);
        CommentsView view;
        auto *delegate = new CommentItemCacheDelegate(&view, [] { return created.addSecs(125); });
        connectCommentsList(&model, &view, delegate);
        comments.setFromJsonArray(
            {QJsonObject {{"id", 1},
                          {"id_user", CommentRows::Other},
                          {"is_active", true},
                          {"dta_create", "2026-12-27 09:00:00"},
                          {"author_name", QString(author).replace("NAME", name)},
                          {"text", QString(text).replace("NAME", name)}}});
        view.resize(columnWidth() + 100, 400);
        view.show();
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }();
        return render(view.viewport());
    };
    const QImage overridden = list(QString(QChar(0x202e)) + QStringLiteral("gnp.exe"));
    const QImage written = list(QStringLiteral("gnp.exe"));
    const QImage shown = list(QStringLiteral("exe.png"));
    keepArtefact(overridden,
                 QStringLiteral("bidi-") + QString(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(written != shown);
    QCOMPARE(overridden, written);
}

void TestCommentDelegate::selectionAcrossRows()
{
    CommentRows rows;
    // The signed-in user's own comment: no hover controls come with the moves.
    Comment *comment = rows.comment(CommentRows::Me);
    const QStringList texts {"zero",
                             "one",
                             "two",
                             "three",
                             "alpha beta gamma delta",
                             "epsilon zeta",
                             "eta theta iota kappa",
                             "lambda",
                             "mu"};
    QVector<CommentItem> items;
    for (int i = 2; i < 9; ++i) {
        CommentItem item
            = CommentRows::item(comment, CommentItem::Text, "<div>" + texts.at(i) + "</div>");
        item.endsTextRun = true;
        items.append(item);
    }
    rows.frame(comment, items); // rows 2 .. 8 hold texts 2 .. 8
    qint64 now = 0;
    CommentsView view(nullptr, [&now] { return now += 1000; });
    auto *delegate = new CommentItemCacheDelegate(&view);
    view.setModel(&rows.model);
    view.setItemDelegate(delegate);
    view.resize(columnWidth() + 100, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    render(view.viewport());

    const auto at = [&](int row, const QString &before) {
        const QRect content = Geometry::contentRect(view.visualRect(rows.model.index(row, 0)), 1,
                                                    row, rows.model.rowCount());
        return QPoint(content.left() + view.fontMetrics().horizontalAdvance(before),
                      content.top() + view.fontMetrics().height() / 2);
    };
    const QImage before = render(view.viewport());
    // From inside "beta" on row 4 to inside "theta" on row 6.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at(4, "alpha be"));
    QMouseEvent move(QEvent::MouseMove, at(6, "eta th"),
                     view.viewport()->mapToGlobal(at(6, "eta th")), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at(6, "eta th"));
    const QImage selected = render(view.viewport());
    keepArtefact(selected, "selection");

    QStringList rowTexts = view.textCollector().rowTexts;
    while (rowTexts.size() < rows.model.rowCount())
        rowTexts.append(QString());
    QCOMPARE(rowTexts.mid(0, 4), QStringList({"", "", "", ""}));
    QCOMPARE(rowTexts.at(4), QString("beta gamma delta\n"));
    QCOMPARE(rowTexts.at(5), QString("epsilon zeta\n"));
    QCOMPARE(rowTexts.at(6), QString("eta theta\n"));
    for (int row = 7; row < rowTexts.size(); ++row)
        QVERIFY(rowTexts.at(row).isEmpty());
    QCOMPARE(view.selectedText(), QString("beta gamma delta\nepsilon zeta\neta theta\n"));

    // The highlight covers the selected words only.
    const QRect row4 = view.visualRect(rows.model.index(4, 0));
    const QRect alpha(at(4, "").x(), row4.top(), view.fontMetrics().horizontalAdvance("alph"),
                      view.fontMetrics().height());
    const QRect beta(at(4, "alpha b").x(), row4.top(), view.fontMetrics().horizontalAdvance("et"),
                     view.fontMetrics().height());
    QCOMPARE(selected.copy(alpha), before.copy(alpha));
    QVERIFY(selected.copy(beta) != before.copy(beta));
    QVERIFY(PaintFixtures::inkBox(
                selected.copy(beta),
                [](const QColor &c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; })
                .width()
            > 2);

    // Start and end on the same character: nothing is highlighted.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at(5, "eps"));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at(5, "eps"));
    QCOMPARE(render(view.viewport()), before);
}

void TestCommentDelegate::notACommentsView()
{
    CommentRows rows;
    Comment *comment = rows.comment(CommentRows::Other, 1, false);
    rows.frame(comment, {Sheet::text(comment, "<div>text</div>")});
    QListView view;
    view.setModel(&rows.model);
    auto *delegate = new CommentItemCacheDelegate(&view);
    view.setItemDelegate(delegate);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, background);
    view.setPalette(palette);
    view.resize(columnWidth() + 100, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = render(view.viewport());
    QCOMPARE(PaintFixtures::inkBox(image, [](const QColor &c) { return !near(c, background, 2); }),
             QRect());
    QVERIFY(!delegate->hasRowPixmap(2));
}

QTEST_MAIN(TestCommentDelegate)
#include "tst_commentdelegate.moc"
