// Geometry and painting of the annotation shapes: hit tests, bounds, the
// arrow head, angle snapping, the square constraint and the selection frame.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"

#include "capture_frame/drawer/annotationgeometry.h"
#include "capture_frame/drawer/arrow.h"
#include "capture_frame/drawer/coloredrectangle.h"
#include "capture_frame/drawer/line.h"
#include "capture_frame/drawer/paintedtext.h"
#include "capture_frame/drawer/pixelatorrectangle.h"
#include "capture_frame/drawer/pixelatorregistry.h"
#include "capture_frame/drawer/polyline.h"

#include <QFontMetrics>
#include <QtTest>

#include <cmath>

using namespace PaintFixtures;

using Factory = std::function<PainterObjectSharedPtr()>;
Q_DECLARE_METATYPE(Factory)

namespace {

const QColor kInk(0x20, 0xc0, 0x40);
const QRect kNoBounds(-10000, -10000, 20000, 20000);

PainterObjectSharedPtr rect(QPoint from, QPoint to, int width = 3)
{
    auto r = std::make_shared<ColoredRectangle>(QRect(from, from), kInk, width);
    r->setEndPoint(to);
    return r;
}

PainterObjectSharedPtr arrow(QPoint tail, QPoint tip, int width = 5)
{
    auto a = std::make_shared<Arrow>(tail, tail, kInk, width);
    a->setEndPoint(tip);
    return a;
}

PainterObjectSharedPtr line(QPoint from, QPoint to, int width = 3)
{
    return std::make_shared<Line>(from, to, kInk, width);
}

PainterObjectSharedPtr polyline(const QVector<QPoint> &points, int width = 3)
{
    auto p = std::make_shared<Polyline>(points.first(), points.first(), kInk, width);
    for (int i = 1; i < points.size(); ++i)
        p->setEndPoint(points[i]);
    return p;
}

PainterObjectSharedPtr text(const QString &s, QPoint pos = QPoint(20, 60))
{
    auto t = std::make_shared<PaintedText>(pos, QString(), 20, kInk);
    t->insert(s);
    return t;
}

QImage ground(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QColor inverted(const QColor &c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

} // namespace

class TestAnnotationShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerFonts();
        useMetrics(15);
    }
    void cleanup() { pixelatorRegistry::clear(); }

    void segmentDistance_data();
    void segmentDistance();
    void hitTest_data();
    void hitTest();
    void boundingRect_data();
    void boundingRect();
    void arrowHead_data();
    void arrowHead();
    void angleSnapping_data();
    void angleSnapping();
    void squareConstraint_data();
    void squareConstraint();
    void movedSinceSelection_data();
    void movedSinceSelection();
    void typesAndEmptiness();
    void paintedShapes();
};

void TestAnnotationShapes::segmentDistance_data()
{
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<double>("distance");
    QTest::newRow("on an end point") << QPointF(0, 0) << QPointF(0, 0) << QPointF(10, 0) << 0.0;
    QTest::newRow("on the other end") << QPointF(10, 0) << QPointF(0, 0) << QPointF(10, 0) << 0.0;
    QTest::newRow("segment of length 0") << QPointF(3, 4) << QPointF(0, 0) << QPointF(0, 0) << 5.0;
    QTest::newRow("above the middle") << QPointF(5, 7) << QPointF(0, 0) << QPointF(10, 0) << 7.0;
    QTest::newRow("beyond an end") << QPointF(13, 4) << QPointF(0, 0) << QPointF(10, 0) << 5.0;
    QTest::newRow("before the start") << QPointF(-6, 8) << QPointF(0, 0) << QPointF(10, 0) << 10.0;
    // Rounding pushes the cosine a hair past 1 on a collinear point.
    QTest::newRow("collinear inside")
        << QPointF(0.3, 0.6) << QPointF(0.1, 0.2) << QPointF(0.7, 1.4) << 0.0;
}

void TestAnnotationShapes::segmentDistance()
{
    QFETCH(QPointF, p);
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(double, distance);
    const double d = pointToSegmentDistance(p, a, b);
    QVERIFY2(std::isfinite(d), "distance is not a number");
    QVERIFY2(std::abs(d - distance) < 1e-6, qPrintable(QString::number(d)));
}

void TestAnnotationShapes::hitTest_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("hit");

    const Factory box = [] {
        return rect({10, 10}, {110, 60});
    };
    QTest::newRow("rect: 14 px inside the left edge") << box << QPoint(24, 35) << true;
    QTest::newRow("rect: 15 px inside the left edge") << box << QPoint(25, 35) << false;
    QTest::newRow("rect: 14 px outside the left edge") << box << QPoint(-4, 35) << true;
    QTest::newRow("rect: middle") << box << QPoint(60, 35) << false;
    QTest::newRow("rect: near the bottom edge") << box << QPoint(60, 73) << true;

    const Factory flat = [] {
        return arrow({0, 100}, {200, 100});
    };
    QTest::newRow("arrow: 44 px beside the shaft") << flat << QPoint(100, 144) << true;
    QTest::newRow("arrow: 46 px beside the shaft") << flat << QPoint(100, 146) << false;
    QTest::newRow("arrow: 44 px past the tip") << flat << QPoint(244, 100) << true;
    QTest::newRow("arrow: 46 px past the tip") << flat << QPoint(246, 100) << false;

    const Factory empty = [] {
        return arrow({50, 50}, {50, 50});
    };
    QTest::newRow("empty arrow: its point") << empty << QPoint(50, 50) << true;
    QTest::newRow("empty arrow: near the diagonal's end") << empty << QPoint(50, 94) << true;
    QTest::newRow("empty arrow: far") << empty << QPoint(50, 110) << false;

    const Factory straight = [] {
        return line({0, 0}, {100, 0});
    };
    QTest::newRow("line: 14 px off") << straight << QPoint(50, 14) << true;
    QTest::newRow("line: 16 px off") << straight << QPoint(50, 16) << false;
    QTest::newRow("line: 14 px past the end") << straight << QPoint(114, 0) << true;

    const Factory fresh = [] {
        return polyline({{0, 0}});
    };
    QTest::newRow("new polyline: near the press point") << fresh << QPoint(10, 0) << true;
    QTest::newRow("new polyline: 15 px away") << fresh << QPoint(0, 15) << false;
    const Factory bent = [] {
        return polyline({{0, 0}, {50, 0}, {50, 50}});
    };
    QTest::newRow("polyline: second segment") << bent << QPoint(64, 25) << true;
    QTest::newRow("polyline: beside the second segment") << bent << QPoint(65, 25) << false;
    QTest::newRow("polyline: inside the bend") << bent << QPoint(30, 20) << false;

    static const QRect bounds = kNoBounds;
    const Factory pixels = [] {
        auto p = std::make_shared<PixelatorRectangle>(&bounds, QRect(20, 20, 1, 1),
                                                      ground({64, 64}, Qt::gray), 0);
        p->setEndPoint({10, 10});
        return p;
    };
    QTest::newRow("pixelator: corner") << pixels << QPoint(10, 10) << true;
    QTest::newRow("pixelator: other corner") << pixels << QPoint(20, 20) << true;
    QTest::newRow("pixelator: inside") << pixels << QPoint(15, 15) << true;
    QTest::newRow("pixelator: right of it") << pixels << QPoint(21, 20) << false;

    const Factory word = [] {
        return text(QStringLiteral("Hello"));
    };
    const QRect box2 = QFontMetrics([] {
                           QFont f(QStringLiteral("Open Sans"));
                           f.setPixelSize(20);
                           return f;
                       }())
                           .boundingRect(QStringLiteral("Hello"))
                           .translated(20, 60);
    QTest::newRow("text: top-left of its box") << word << box2.topLeft() << true;
    QTest::newRow("text: bottom-right of its box") << word << box2.bottomRight() << true;
    QTest::newRow("text: just right of its box") << word << box2.topRight() + QPoint(1, 0) << false;
    QTest::newRow("text: just above its box") << word << box2.topLeft() - QPoint(0, 1) << false;
}

void TestAnnotationShapes::hitTest()
{
    QFETCH(Factory, make);
    QFETCH(QPoint, point);
    QFETCH(bool, hit);
    QCOMPARE(make()->contains(point), hit);
}

void TestAnnotationShapes::boundingRect_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("rect: a click") << Factory([] {
        return rect({10, 10}, {10, 10});
    }) << QRect(10, 10, 1, 1);
    QTest::newRow("rect: drawn up and left") << Factory([] {
        return rect({50, 40}, {20, 10});
    }) << QRect(QPoint(20, 10), QPoint(50, 40));
    QTest::newRow("rect: zero width") << Factory([] {
        return rect({10, 10}, {9, 12});
    }) << QRect(10, 10, 1, 3);
    QTest::newRow("line: a point") << Factory([] {
        return line({5, 5}, {5, 5});
    }) << QRect(5, 5, 1, 1);
    QTest::newRow("line: backwards") << Factory([] {
        return line({30, 5}, {10, 25});
    }) << QRect(QPoint(10, 5), QPoint(30, 25));
    QTest::newRow("polyline: new") << Factory([] {
        return polyline({{7, 8}});
    }) << QRect(7, 8, 1, 1);
    QTest::newRow("arrow: head included") << Factory([] {
        return arrow({0, 0}, {100, 0}, 4);
    }) << QRect(QPoint(0, -6), QPoint(100, 6));
    QTest::newRow("text: empty") << Factory([] {
        return text(QString(), {30, 40});
    })
                                 << QRect(QPoint(30,
                                                 40
                                                     - QFontMetrics([] {
                                                           QFont f(QStringLiteral("Open Sans"));
                                                           f.setPixelSize(20);
                                                           return f;
                                                       }())
                                                             .height()
                                                         / 2),
                                          QPoint(30, 39));
}

void TestAnnotationShapes::boundingRect()
{
    QFETCH(Factory, make);
    QFETCH(QRect, bounds);
    QCOMPARE(make()->boundingRect(), bounds);
}

void TestAnnotationShapes::arrowHead_data()
{
    QTest::addColumn<QPoint>("tail");
    QTest::addColumn<QPoint>("tip");
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("barbA");
    QTest::addColumn<QPoint>("barbB");
    QTest::addColumn<bool>("shaft");
    QTest::newRow("to the right") << QPoint(0, 0) << QPoint(100, 0) << 4 << QPoint(89, -6)
                                  << QPoint(89, 6) << true;
    QTest::newRow("3-4-5 diagonal")
        << QPoint(0, 0) << QPoint(30, 40) << 5 << QPoint(28, 25) << QPoint(15, 34) << true;
    QTest::newRow("head longer than the arrow")
        << QPoint(0, 0) << QPoint(10, 0) << 5 << QPoint(-2, -8) << QPoint(-2, 8) << false;
    QTest::newRow("head just inside the arrow")
        << QPoint(0, 0) << QPoint(20, 0) << 5 << QPoint(7, -8) << QPoint(7, 8) << true;
    // Zero length: the head falls back to hx = hy = -3 * width.
    QTest::newRow("zero length") << QPoint(50, 50) << QPoint(50, 50) << 4 << QPoint(53, 66)
                                 << QPoint(66, 53) << false;
}

void TestAnnotationShapes::arrowHead()
{
    QFETCH(QPoint, tail);
    QFETCH(QPoint, tip);
    QFETCH(int, width);
    QFETCH(QPoint, barbA);
    QFETCH(QPoint, barbB);
    QFETCH(bool, shaft);
    Arrow a(tail, tail, kInk, width);
    a.setEndPoint(tip);
    QCOMPARE(a.barbA(), barbA);
    QCOMPARE(a.barbB(), barbB);
    QCOMPARE(a.drawsShaft(), shaft);
    if (tip != tail) {
        // Three widths back from the tip, 33 degrees off the shaft.
        const QPointF back = QPointF(a.barbA() - tip);
        QVERIFY(std::abs(std::hypot(back.x(), back.y()) - 3 * width) < 1.5);
        const QPointF shaftDir = QPointF(tail - tip);
        const double angle = std::acos(
            (back.x() * shaftDir.x() + back.y() * shaftDir.y())
            / (std::hypot(back.x(), back.y()) * std::hypot(shaftDir.x(), shaftDir.y())));
        QVERIFY2(std::abs(angle * 180 / M_PI - 33) < 5, qPrintable(QString::number(angle)));
    }
}

void TestAnnotationShapes::angleSnapping_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("end");
    QTest::newRow("almost up") << QPoint(103, 50) << QPoint(100, 50);
    QTest::newRow("up-right") << QPoint(141, 57) << QPoint(142, 58);
    QTest::newRow("almost right") << QPoint(150, 97) << QPoint(150, 100);
    QTest::newRow("down-right") << QPoint(141, 143) << QPoint(142, 142);
    QTest::newRow("almost down") << QPoint(97, 150) << QPoint(100, 150);
    QTest::newRow("down-left") << QPoint(60, 140) << QPoint(60, 140);
    QTest::newRow("almost left") << QPoint(50, 103) << QPoint(50, 100);
    QTest::newRow("up-left") << QPoint(62, 58) << QPoint(60, 60);
}

void TestAnnotationShapes::angleSnapping()
{
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, end);
    const QPoint start(100, 100);
    QCOMPARE(snapToEighthTurn(start, pointer), end);

    Line l(start, start, kInk, 3);
    l.setEndPoint(pointer + QPoint(5, 5));
    l.setEndPointConstrained(pointer);
    QCOMPARE(l.line().p2(), end);
    QCOMPARE(l.line().p1(), start);

    Arrow a(start, start, kInk, 3);
    a.setEndPoint(pointer);
    a.setEndPointConstrained(pointer);
    QCOMPARE(a.tip(), end);
    QCOMPARE(a.tail(), start);
    Arrow expected(start, start, kInk, 3);
    expected.setEndPoint(end);
    QCOMPARE(a.barbA(), expected.barbA());
}

void TestAnnotationShapes::squareConstraint_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("square");
    QTest::newRow("down-right, wider")
        << QPoint(150, 120) << QRect(QPoint(100, 100), QPoint(150, 150));
    QTest::newRow("down-right, taller")
        << QPoint(110, 130) << QRect(QPoint(100, 100), QPoint(130, 130));
    QTest::newRow("up and left") << QPoint(80, 60) << QRect(QPoint(100, 100), QPoint(60, 60));
    QTest::newRow("up and right") << QPoint(130, 70) << QRect(QPoint(100, 100), QPoint(130, 68));
    QTest::newRow("on the start") << QPoint(100, 100) << QRect(QPoint(100, 100), QPoint(100, 100));
    QTest::newRow("zero width counts as left")
        << QPoint(99, 100) << QRect(QPoint(100, 100), QPoint(98, 100));
}

void TestAnnotationShapes::squareConstraint()
{
    QFETCH(QPoint, pointer);
    QFETCH(QRect, square);
    ColoredRectangle r(QRect(QPoint(100, 100), QPoint(100, 100)), kInk, 2);
    QSignalSpy changed(&r, &ColoredRectangle::changed);
    r.setEndPoint(pointer + QPoint(7, 3));
    r.setEndPointConstrained(pointer);
    QCOMPARE(r.rect(), square);
    QCOMPARE(changed.count(), 2);
}

void TestAnnotationShapes::movedSinceSelection_data()
{
    QTest::addColumn<QVector<QPoint>>("moves");
    QTest::addColumn<QVector<bool>>("answers");
    QTest::newRow("5 px is not a move") << QVector<QPoint> {{5, -5}} << QVector<bool> {false};
    QTest::newRow("6 px across") << QVector<QPoint> {{6, 0}} << QVector<bool> {true};
    QTest::newRow("6 px up") << QVector<QPoint> {{0, -6}} << QVector<bool> {true};
    QTest::newRow("still until the next selection")
        << QVector<QPoint> {{2, 0}, {20, 0}} << QVector<bool> {false, false};
    QTest::newRow("moved keeps answering")
        << QVector<QPoint> {{9, 0}, {0, 0}} << QVector<bool> {true, true};
}

void TestAnnotationShapes::movedSinceSelection()
{
    QFETCH(QVector<QPoint>, moves);
    QFETCH(QVector<bool>, answers);
    auto object = rect({10, 10}, {40, 40});
    QSignalSpy selectChanged(object.get(), &PaintedObject::selectChanged);
    object->setSelected(true);
    for (int i = 0; i < moves.size(); ++i) {
        object->moveBy(moves[i].x(), moves[i].y());
        QCOMPARE(object->movedSinceSelection(), answers[i]);
    }
    object->setSelected(false);
    object->setSelected(true);
    QCOMPARE(object->movedSinceSelection(), false);
    QCOMPARE(selectChanged.count(), 3);
}

void TestAnnotationShapes::typesAndEmptiness()
{
    static const QRect bounds = kNoBounds;
    PixelatorRectangle pixels(&bounds, QRect(5, 5, 1, 1), ground({8, 8}, Qt::gray), 0);
    const struct
    {
        PainterObjectSharedPtr object;
        int type;
        bool empty;
    } cases[] = {
        {rect({1, 1}, {1, 1}), 1, true},  {rect({1, 1}, {3, 1}), 1, false},
        {arrow({4, 4}, {4, 4}), 2, true}, {arrow({4, 4}, {9, 4}), 2, false},
        {text(QString()), 3, true},       {text("a"), 3, false},
        {line({2, 2}, {2, 2}), 4, true},  {polyline({{2, 2}}), 6, false},
    };
    for (const auto &c : cases) {
        QCOMPARE(c.object->type(), c.type);
        QCOMPARE(c.object->isEmpty(), c.empty);
    }
    QCOMPARE(pixels.type(), 5);
    QVERIFY(pixels.isEmpty());

    // An arrow brought back to where it was made is empty again.
    auto back = arrow({4, 4}, {30, 30});
    back->setEndPoint({4, 4});
    QVERIFY(back->isEmpty());

    // The selection and hover flags: selecting clears the hover.
    auto r = rect({0, 0}, {5, 5});
    r->setHovered(true);
    r->setSelected(true);
    QVERIFY(r->isSelected());
    QVERIFY(!r->isHovered());
}

void TestAnnotationShapes::paintedShapes()
{
    const QColor back(0x40, 0x60, 0x80);
    static const QRect bounds = kNoBounds;
    static const QImage photo = [] {
        QImage image(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 255 / 160, y * 2, 200));
        return image;
    }();
    struct Shape
    {
        QString name;
        std::function<PainterObjectSharedPtr()> make;
        QPoint inkProbe; // a pixel on the stroke; null for none
        int frameMargin; // how far the frame lies outside the bounds
    };
    const QVector<Shape> shapes = {
        {"rectangle",
         [] {
             return rect({30, 30}, {130, 90}, 4);
         },
         {30, 60},
         15},
        {"arrow",
         [] {
             return arrow({20, 100}, {140, 30}, 4);
         },
         {80, 65},
         5},
        {"line",
         [] {
             return line({20, 30}, {140, 90}, 4);
         },
         {80, 60},
         16},
        {"polyline",
         [] {
             return polyline({{20, 90}, {60, 30}, {100, 90}, {140, 30}}, 4);
         },
         {80, 60},
         16},
        {"pixelator",
         [] {
             auto p = std::make_shared<PixelatorRectangle>(&bounds, QRect(30, 30, 1, 1), photo, 0);
             p->setEndPoint({129, 89});
             return std::static_pointer_cast<PaintedObject>(p);
         },
         {},
         0},
        {"text",
         [] {
             return text(QStringLiteral("Tavo 12"), {30, 75});
         },
         {},
         0},
    };
    const QStringList states = {"plain", "hovered", "selected"};
    QImage sheet(160 * 3, 120 * shapes.size(), QImage::Format_RGB32);
    QPainter sheetPainter(&sheet);
    for (int row = 0; row < shapes.size(); ++row) {
        const Shape &shape = shapes[row];
        for (int column = 0; column < 3; ++column) {
            PainterObjectSharedPtr object = shape.make();
            QPoint corner
                = object->boundingRect().topLeft() - QPoint(shape.frameMargin, shape.frameMargin);
            if (auto *t = dynamic_cast<PaintedText *>(object.get())) {
                t->setClock([] { return 0; });
                const int hh = QFontMetrics(t->font()).height() / 2;
                corner = t->position() - QPoint(px15, hh + px15);
            }
            QImage image = ground({160, 120}, back);
            object->setHovered(column == 1);
            object->setSelected(column == 2);
            {
                QPainter painter(&image);
                object->paint(&painter);
            }
            sheetPainter.drawImage(column * 160, row * 120, image);
            const QString where = shape.name + " " + states[column];

            if (!shape.inkProbe.isNull())
                QVERIFY2(same(image.pixelColor(shape.inkProbe), kInk, 8), qPrintable(where));
            QColor under = back;
            if (auto *p = dynamic_cast<PixelatorRectangle *>(object.get())) {
                under = p->pixelated().pixelColor(0, 0);
                QCOMPARE(image.pixelColor(40, 40), p->pixelated().pixelColor(10, 10));
            }
            // Along the frame's top edge: untouched when plain; when hovered
            // or selected, dashes that invert what lies under them.
            int invertedPixels = 0;
            for (int x = corner.x(); x < corner.x() + 8; ++x) {
                const QColor c = image.pixelColor(x, corner.y());
                if (column > 0 && same(c, inverted(under)))
                    ++invertedPixels;
                else
                    QVERIFY2(same(c, under), qPrintable(where + " frame " + c.name()));
            }
            QVERIFY2((invertedPixels >= 3) == (column > 0), qPrintable(where));
        }
    }
    sheetPainter.end();
    QVERIFY(sheet.save(artefactPath("tst_annotationshapes", "shapes.png")));
}

QTEST_MAIN(TestAnnotationShapes)
#include "tst_annotationshapes.moc"
