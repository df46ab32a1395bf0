// Picture rows of the comment list by offscreen grab: frame, backdrop,
// rounded corners, caption band and caption text.

#include "../widgets/widgetfixtures.h"
#include "commentrowsfixture.h"

#include "comments/commentdelegate.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentsview.h"
#include "entities/entitycollection.h"
#include "widgets/formmetrics.h"

#include "../widgets/heldpictureserver.h"

#include <QBuffer>

using namespace WidgetFixtures;
namespace Geometry = CommentRowGeometry;

namespace {

const QColor background(0xe8, 0xe8, 0xe8);
const QColor picture(0xd0, 0x30, 0x30);

struct PictureRows
{
    enum Row { Top, Header, Plain, Captioned, Awaited, Missing, Editor };

    // awaitedUrl: where the awaited picture comes from; by default an
    // address that refuses at once.
    explicit PictureRows(const QString &awaitedUrl = QStringLiteral("http://127.0.0.1:1/m"))
        : delegate(new CommentItemCacheDelegate(&view))
    {
        Comment *comment
            = rows.comment(CommentRows::Me, 1, true, CommentRows::withFile(7, 200, 120));
        Comment *second
            = rows.comment(CommentRows::Me, 1, true, CommentRows::withFile(8, 200, 120));
        for (Comment *c : {comment, second}) {
            auto *file = qobject_cast<CommentFile *>(c->commentFiles()->constList().first());
            file->setThumbnail(PaintFixtures::solid(QSize(200, 120), picture));
        }
        rows.append(CommentRows::item(comment, CommentItem::TopRow));
        rows.append(CommentRows::item(comment, CommentItem::Header));
        rows.append(image(comment, QString()));
        rows.append(image(second, "<div class=\"bu-image-comment\">A caption below</div>"));
        // A picture not downloaded yet.
        QJsonObject awaitedFile = CommentRows::withFile(9, 200, 120);
        QJsonArray files = awaitedFile.value("comment_files").toArray();
        QJsonObject entry = files.first().toObject();
        QJsonObject info = entry.value("info").toObject();
        QJsonObject medium = info.value("medium").toObject();
        medium.insert("url", awaitedUrl);
        info.insert("medium", medium);
        entry.insert("info", info);
        files.replace(0, entry);
        awaitedFile.insert("comment_files", files);
        rows.append(image(rows.comment(CommentRows::Me, 1, true, awaitedFile), QString()));
        CommentItem missing = image(second, QString());
        missing.file = nullptr;
        rows.append(missing);
        rows.append(CommentRows::item(comment, CommentItem::EditorRow));
        view.setModel(&rows.model);
        view.setItemDelegate(delegate);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, background);
        view.setPalette(palette);
        view.resize(columnWidth() + 160, 900);
        view.show();
        [this] {
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }();
    }

    static CommentItem image(Comment *comment, const QString &caption)
    {
        CommentItem item = CommentRows::item(comment, CommentItem::Image, caption);
        item.file = qobject_cast<CommentFile *>(comment->commentFiles()->constList().first());
        item.hasCaption = !caption.isEmpty();
        item.endsTextRun = true;
        return item;
    }
    QRect content(int row) const
    {
        return Geometry::contentRect(view.visualRect(rows.model.index(row, 0)), 1, row,
                                     rows.model.rowCount());
    }
    // Where the picture's pixels are in a grab of the row.
    QRect pictureRect(const QImage &image, int row) const
    {
        const QRect c = content(row);
        return PaintFixtures::inkBox(image.copy(c),
                                     [](const QColor &colour) { return near(colour, picture, 6); })
            .translated(c.topLeft());
    }

    CommentRows rows;
    CommentsView view;
    CommentItemCacheDelegate *delegate;
};

} // namespace

class TestCommentMediaRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void pictureWithoutCaption();
    void pictureWithCaption();
    void rowWithoutAttachmentKeepsTheSheet();
    void awaitedPictureKeepsItsSheet();
    void downloadedPictureShowsAtOnce();
};

void TestCommentMediaRows::pictureWithoutCaption()
{
    PictureRows f;
    const QImage image = render(f.view.viewport());
    keepArtefact(image, "pictures");
    const QRect c = f.content(PictureRows::Plain);
    const QRect pic = f.pictureRect(image, PictureRows::Plain);
    // The picture, centred at the content's top (under the frame's border),
    // on the backdrop that spans the content.
    // Its outermost columns blend into the backdrop.
    QVERIFY2(pic.width() >= 196 && pic.width() <= 200, qPrintable(QString::number(pic.width())));
    QVERIFY2(qAbs(pic.center().x() - c.center().x()) <= 1, qPrintable(QString::number(pic.left())));
    QVERIFY(pic.top() - c.top() <= 3);
    QVERIFY(near(image.pixelColor(c.left() + 20, c.top() + 40), QColor(0xee, 0xee, 0xee), 3));
    QVERIFY(near(image.pixelColor(c.right() - 20, c.top() + 40), QColor(0xee, 0xee, 0xee), 3));
    // The frame's 2-pixel border along the whole content width.
    QVERIFY(
        near(image.pixelColor(c.left() + scaledPx(1), c.top() + 40), QColor(0xde, 0xde, 0xde), 20));
    QVERIFY(near(image.pixelColor(c.right() - scaledPx(1), c.top() + 40), QColor(0xde, 0xde, 0xde),
                 20));
    // No caption band.
    QVERIFY(
        !shows(image, QRect(c.left() + 5, pic.bottom() + 1, 40, 3), QColor(0xfb, 0xfb, 0xfb), 1));
    QVERIFY(f.delegate->hasRowPixmap(PictureRows::Plain));
}

void TestCommentMediaRows::pictureWithCaption()
{
    PictureRows f;
    const QImage image = render(f.view.viewport());
    const QRect c = f.content(PictureRows::Captioned);
    const QRect pic = f.pictureRect(image, PictureRows::Captioned);
    // Its outermost columns blend into the backdrop.
    QVERIFY2(pic.width() >= 196 && pic.width() <= 200, qPrintable(QString::number(pic.width())));
    // The caption band from the picture's last line down to m(15) above the
    // content's bottom, and the caption's text m(20) right of the content's
    // left edge, m(10) below the picture.
    QVERIFY(near(image.pixelColor(c.right() - 20, pic.bottom() + 4), QColor(0xfb, 0xfb, 0xfb), 2));
    QVERIFY(near(image.pixelColor(c.left() + 4, pic.bottom() + 1), QColor(0xfb, 0xfb, 0xfb), 2));
    const QRect band(QPoint(c.left() + 4, pic.bottom() + 2),
                     QPoint(c.right() - 4, c.bottom() - scaledPx(15) - 2));
    const QRect ink = PaintFixtures::inkBox(image.copy(band), [](const QColor &colour) {
        return colour.red() < 100 && colour.green() < 100;
    });
    QVERIFY(!ink.isEmpty());
    QVERIFY2(qAbs(band.left() + ink.left() - (c.left() + scaledPx(20))) <= 2,
             qPrintable(QString::number(ink.left())));
    QVERIFY(band.top() + ink.top() >= pic.bottom() + scaledPx(10) - 1);
    QVERIFY(!near(image.pixelColor(c.center().x(), c.bottom() - scaledPx(15) + 3),
                  QColor(0xfb, 0xfb, 0xfb), 1));
    QVERIFY(f.delegate->hasRowPixmap(PictureRows::Captioned));
}

void TestCommentMediaRows::rowWithoutAttachmentKeepsTheSheet()
{
    PictureRows f;
    const QImage image = render(f.view.viewport());
    const QRect row = f.view.visualRect(f.rows.model.index(PictureRows::Missing, 0));
    QVERIFY(row.height() > 0);
    const QRect band = Geometry::columnBand(row);
    for (int y = row.top(); y <= row.bottom(); ++y)
        QVERIFY2(near(image.pixelColor(band.left() + 4, y), Qt::white),
                 qPrintable(QString::number(y)));
}

void TestCommentMediaRows::awaitedPictureKeepsItsSheet()
{
    PictureRows f;
    const QImage waiting = render(f.view.viewport());
    keepArtefact(waiting, "awaited");
    const QRect c = f.content(PictureRows::Awaited);
    // The sheet piece alone, kept like any other row while the picture is
    // on its way, so later paints draw it instead of rendering it again.
    QVERIFY(f.pictureRect(waiting, PictureRows::Awaited).isEmpty());
    QVERIFY(near(waiting.pixelColor(c.left() + 20, c.top() + 40), Qt::white, 2));
    QVERIFY(f.delegate->hasRowPixmap(PictureRows::Awaited));
    const QImage again = render(f.view.viewport());
    QCOMPARE(again.copy(c), waiting.copy(c));
    QVERIFY(f.delegate->hasRowPixmap(PictureRows::Awaited));

    // The picture arrives on the file: the next paint frames it and keeps
    // that.
    const CommentItem item = f.rows.at(PictureRows::Awaited);
    item.file->setThumbnail(PaintFixtures::solid(QSize(200, 120), picture));
    const QImage shown = render(f.view.viewport());
    keepArtefact(shown, "arrived");
    const QRect pic = f.pictureRect(shown, PictureRows::Awaited);
    QVERIFY2(pic.width() >= 196 && pic.width() <= 200, qPrintable(QString::number(pic.width())));
    QVERIFY(near(shown.pixelColor(c.left() + 20, c.top() + 40), QColor(0xee, 0xee, 0xee), 3));
    QVERIFY(f.delegate->hasRowPixmap(PictureRows::Awaited));
    QCOMPARE(render(f.view.viewport()).copy(c), shown.copy(c));
}

// Counts the paints of a widget that come once a file has its thumbnail.
class PaintsAfterThumbnail : public QObject
{
public:
    explicit PaintsAfterThumbnail(const CommentFile *file)
        : file(file)
    { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !file->thumbnail().isNull())
            ++count;
        return false;
    }
    const CommentFile *file;
    int count = 0;
};

// A picture that arrives from its download is painted without waiting for
// anything else to repaint the list.
void TestCommentMediaRows::downloadedPictureShowsAtOnce()
{
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(PaintFixtures::solid(QSize(200, 120), picture).save(&buffer, "PNG"));
    HeldPictureServer server(png);
    PictureRows f(server.url(QStringLiteral("medium.png")));
    QTRY_VERIFY(server.requests() > 0);
    const CommentItem item = f.rows.at(PictureRows::Awaited);
    PaintsAfterThumbnail paints(item.file);
    f.view.viewport()->installEventFilter(&paints);
    server.release();
    QTRY_VERIFY(!item.file->thumbnail().isNull());
    QTRY_VERIFY(paints.count > 0);
    const QImage shown = render(f.view.viewport());
    const QRect pic = f.pictureRect(shown, PictureRows::Awaited);
    QVERIFY2(pic.width() >= 196 && pic.width() <= 200, qPrintable(QString::number(pic.width())));
}

QTEST_MAIN(TestCommentMediaRows)
#include "tst_commentmediarows.moc"
