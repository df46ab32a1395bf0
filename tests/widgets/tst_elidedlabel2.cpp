#include "widgetfixtures.h"

#include "../common/artefacts.h"
#include "widgets/elidedlabel2.h"

#include <QSignalSpy>
#include <QTextLayout>

using namespace WidgetFixtures;

namespace {

const QString longText = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the cat watches from the fence");

// The rows that hold dark ink.
QPair<int, int> inkRows(const QImage &image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

QImage paint(ElidedLabel2 &label, const QSize &size)
{
    label.resize(size);
    return render(&label);
}

} // namespace

class TestElidedLabel2 : public QObject
{
    Q_OBJECT

private slots:
    void reportsChanges_data();
    void reportsChanges();
    void drawsLineByLine_data();
    void drawsLineByLine();
    void ellipsisInsideMargins_data();
    void ellipsisInsideMargins();
    void offOrPixmapPaintsAsLabel_data();
    void offOrPixmapPaintsAsLabel();
};

void TestElidedLabel2::reportsChanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("heights"); // in line spacings, one paint each, width 120
    QTest::addColumn<QString>("reports");

    QTest::newRow("fits: false once") << "Short"
                                      << "3 3 5"
                                      << "false";
    QTest::newRow("cut first: nothing") << longText << "1.5"
                                        << "";
    QTest::newRow("cut, then fits") << longText << "1.5 30"
                                    << "false";
    QTest::newRow("fits, then cut") << longText << "30 2.5"
                                    << "false true";
    QTest::newRow("fits, cut, fits") << longText << "30 1 30 30"
                                     << "false true false";
    QTest::newRow("empty text") << ""
                                << "1 3"
                                << "false";
}

void TestElidedLabel2::reportsChanges()
{
    QFETCH(QString, text);
    QFETCH(QString, heights);
    QFETCH(QString, reports);
    ElidedLabel2 label;
    label.setElideEnabled(true);
    label.setText(text);
    QStringList seen;
    connect(&label, &ElidedLabel2::textElided,
            [&](bool elided) { seen << (elided ? "true" : "false"); });
    const int spacing = label.fontMetrics().lineSpacing();
    for (const QString &h : heights.split(' '))
        paint(label, QSize(120, int(h.toDouble() * spacing)));
    QCOMPARE(seen.join(' '), reports);
}

void TestElidedLabel2::drawsLineByLine_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("ellipsis");
    QTest::newRow("one line") << 1.5 << 1 << true;
    QTest::newRow("two lines") << 2.5 << 2 << true;
    QTest::newRow("all lines") << 30.0 << 0 << false;
}

void TestElidedLabel2::drawsLineByLine()
{
    QFETCH(double, height);
    QFETCH(int, lines);
    QFETCH(bool, ellipsis);

    ElidedLabel2 label;
    label.setStyleSheet("background: white; color: black;");
    label.setElideEnabled(true);
    label.setText(longText);
    label.setContentsMargins(3, 2, 0, 0);
    const QFontMetrics metrics = label.fontMetrics();
    const int spacing = metrics.lineSpacing();
    const QImage image = paint(label, QSize(120, int(height * spacing)));
    const QPair<int, int> rows = inkRows(image);
    QVERIFY(rows.first >= 2);
    // Ink ends inside the last line that was drawn.
    if (lines > 0)
        QVERIFY2(rows.second < 2 + lines * spacing, qPrintable(QString::number(rows.second)));
    else
        QVERIFY(rows.second > 3 * spacing);

    // The last visible line holds the rest of the text elided to the width.
    QTextLayout layout(longText, label.font());
    layout.beginLayout();
    QString last;
    for (int i = 0; i < (lines > 0 ? lines : 100); ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(120);
        last = longText.mid(line.textStart());
    }
    layout.endLayout();
    const QString elided = metrics.elidedText(last, Qt::ElideRight, 120);
    QCOMPARE(elided.endsWith(QChar(0x2026)), ellipsis);
}

void TestElidedLabel2::ellipsisInsideMargins_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("no margins") << 0 << 0;
    QTest::newRow("left margin") << 9 << 0;
    QTest::newRow("left and right margins") << 9 << 7;
}

// A cut line ends with the ellipsis inside the margins: it paints exactly as
// the label showing that shortened text, which fits.
void TestElidedLabel2::ellipsisInsideMargins()
{
    QFETCH(int, left);
    QFETCH(int, right);
    const QMargins margins(left, 0, right, 0);
    const QSize size(200, 0);
    ElidedLabel2 cut, fitting;
    for (ElidedLabel2 *label : {&cut, &fitting}) {
        label->setStyleSheet("background: white; color: black;");
        label->setElideEnabled(true);
        label->setContentsMargins(margins);
        label->resize(size.width(), label->fontMetrics().lineSpacing() * 3 / 2);
    }
    const int room = size.width() - margins.left() - margins.right();
    const QString shortened = cut.fontMetrics().elidedText(longText, Qt::ElideRight, room);
    QVERIFY(shortened.endsWith(QChar(0x2026)));
    cut.setText(longText);
    fitting.setText(shortened);
    const QImage image = render(&cut);
    image.save(
        artefactPath("tst_elidedlabel2",
                     QStringLiteral("cut-%1-%2.png").arg(margins.left()).arg(margins.right())));
    QCOMPARE(image, render(&fitting));
}

void TestElidedLabel2::offOrPixmapPaintsAsLabel_data()
{
    QTest::addColumn<bool>("elide");
    QTest::addColumn<bool>("withPixmap");
    QTest::newRow("eliding off") << false << false;
    QTest::newRow("eliding on, pixmap") << true << true;
    QTest::newRow("eliding off, pixmap") << false << true;
}

void TestElidedLabel2::offOrPixmapPaintsAsLabel()
{
    QFETCH(bool, elide);
    QFETCH(bool, withPixmap);
    QPixmap picture(30, 20);
    picture.fill(QColor(0x38, 0x6a, 0xb3));
    ElidedLabel2 label;
    QLabel plain;
    for (QLabel *l : {static_cast<QLabel *>(&label), &plain}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        l->setText(longText);
        if (withPixmap)
            l->setPixmap(picture);
        l->resize(120, 30);
    }
    label.setElideEnabled(elide);
    QSignalSpy reports(&label, &ElidedLabel2::textElided);
    QCOMPARE(render(&label), render(&plain));
    QCOMPARE(reports.count(), 0);
}

QTEST_MAIN(TestElidedLabel2)
#include "tst_elidedlabel2.moc"
