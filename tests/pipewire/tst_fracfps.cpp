#include "media/fracfps.h"

#include <QBuffer>
#include <QDataStream>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

using Pair = QPair<qint64, qint64>;

Pair pairOf(const FracFps &frac)
{
    return {frac.num(), frac.den()};
}

// Records every change signal of frac as text, in emission order.
QStringList *recordSignals(FracFps &frac)
{
    auto *log = new QStringList;
    QObject::connect(&frac, &FracFps::destroyed, [log] { delete log; });
    QObject::connect(&frac, &FracFps::numChanged,
                     [log](qlonglong n) { *log << QStringLiteral("num %1").arg(n); });
    QObject::connect(&frac, &FracFps::isValidChanged,
                     [log](bool v) { *log << QStringLiteral("valid %1").arg(v); });
    QObject::connect(&frac, &FracFps::denChanged,
                     [log](qlonglong den) { *log << QStringLiteral("den %1").arg(den); });
    QObject::connect(&frac, &FracFps::valueChanged,
                     [log](double v) { *log << QStringLiteral("value %1").arg(v); });
    QObject::connect(&frac, &FracFps::stringChanged,
                     [log](const QString &s) { *log << QStringLiteral("string ") + s; });
    return log;
}

} // namespace

Q_DECLARE_METATYPE(Pair)

class TestFracFps : public QObject
{
    Q_OBJECT

private slots:
    void normalisesNumbers_data();
    void normalisesNumbers();
    void parsesText_data();
    void parsesText();
    void settersKeepInvariant();
    void signalOrder_data();
    void signalOrder();
    void readers();
    void equality_data();
    void equality();
    void arithmetic_data();
    void arithmetic();
    void scalarArithmetic();
    void streamRoundTrip();
    void corruptStreams_data();
    void corruptStreams();
    void variantsAndMetaType();
    void debugForm();
    void metaObjectMethods();
};

void TestFracFps::normalisesNumbers_data()
{
    QTest::addColumn<qint64>("num");
    QTest::addColumn<qint64>("den");
    QTest::addColumn<Pair>("expected");
    QTest::newRow("reduced") << qint64(60) << qint64(2) << Pair(30, 1);
    QTest::newRow("negative den") << qint64(6) << qint64(-4) << Pair(-3, 2);
    QTest::newRow("zero") << qint64(0) << qint64(-7) << Pair(0, 1);
    QTest::newRow("zero den") << qint64(5) << qint64(0) << Pair(0, 0);
    QTest::newRow("both negative") << qint64(-9) << qint64(-6) << Pair(3, 2);
    QTest::newRow("min over -1 overflows") << int64Min << qint64(-1) << Pair(0, 0);
    QTest::newRow("1 over min overflows") << qint64(1) << int64Min << Pair(0, 0);
    QTest::newRow("min over min") << int64Min << int64Min << Pair(1, 1);
    QTest::newRow("min over 2") << int64Min << qint64(2) << Pair(int64Min / 2, 1);
    QTest::newRow("min over 3") << int64Min << qint64(3) << Pair(int64Min, 3);
    QTest::newRow("max over max") << int64Max << int64Max << Pair(1, 1);
    QTest::newRow("max over -max") << int64Max << -int64Max << Pair(-1, 1);
}

void TestFracFps::normalisesNumbers()
{
    QFETCH(qint64, num);
    QFETCH(qint64, den);
    QFETCH(Pair, expected);
    QCOMPARE(pairOf(FracFps(num, den)), expected);
    std::unique_ptr<FracFps> created(FracFps::create(num, den));
    QCOMPARE(pairOf(*created), expected);
    QVERIFY(!created->parent());
}

void TestFracFps::parsesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Pair>("expected");
    QTest::newRow("ntsc") << "30000/1001" << Pair(30000, 1001);
    QTest::newRow("blanks") << "  30 / 1  " << Pair(30, 1);
    QTest::newRow("integer") << "25" << Pair(25, 1);
    QTest::newRow("reduced") << "4/6" << Pair(2, 3);
    QTest::newRow("zero") << "0/5" << Pair(0, 1);
    QTest::newRow("negative num") << "-5/2" << Pair(-5, 2);
    QTest::newRow("empty") << "" << Pair(0, 0);
    QTest::newRow("letters") << "abc" << Pair(0, 0);
    QTest::newRow("no num") << "/5" << Pair(0, 0);
    QTest::newRow("no den") << "5/" << Pair(0, 0);
    QTest::newRow("zero den") << "5/0" << Pair(0, 0);
    QTest::newRow("negative den") << "5/-2" << Pair(0, 0);
    QTest::newRow("two slashes") << "1/2/3" << Pair(0, 0);
    QTest::newRow("min over -1") << "-9223372036854775808/-1" << Pair(0, 0);
    QTest::newRow("min over 1") << "-9223372036854775808/1" << Pair(int64Min, 1);
    QTest::newRow("num too large") << "9223372036854775808/1" << Pair(0, 0);
    QTest::newRow("den too large") << "1/9223372036854775808" << Pair(0, 0);
}

void TestFracFps::parsesText()
{
    QFETCH(QString, text);
    QFETCH(Pair, expected);
    QCOMPARE(pairOf(FracFps(text)), expected);
    FracFps valid(7, 3);
    valid.setNumDen(text);
    QCOMPARE(pairOf(valid), expected);
}

void TestFracFps::settersKeepInvariant()
{
    FracFps frac;
    frac.setDen(1001);
    QCOMPARE(pairOf(frac), Pair(0, 1));
    frac.setNumDen(15, 2);
    frac.setNum(3);
    QCOMPARE(pairOf(frac), Pair(3, 2));
    frac.setNum(4);
    QCOMPARE(pairOf(frac), Pair(2, 1));
    frac.resetNum();
    QCOMPARE(pairOf(frac), Pair(0, 1));
    frac.setNumDen(30, 1);
    frac.resetDen();
    QCOMPARE(pairOf(frac), Pair(0, 0));
    frac.resetNum();
    QCOMPARE(pairOf(frac), Pair(0, 0));
}

void TestFracFps::signalOrder_data()
{
    QTest::addColumn<Pair>("start");
    QTest::addColumn<Pair>("set");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("becomes valid")
        << Pair(0, 0) << Pair(30, 1)
        << QStringList {"num 30", "valid 1", "den 1", "value 30", "string 30/1"};
    QTest::newRow("becomes invalid")
        << Pair(30, 1) << Pair(30, 0)
        << QStringList {"num 0", "den 0", "valid 0", "value nan", "string 0/0"};
    QTest::newRow("zero becomes invalid")
        << Pair(0, 1) << Pair(0, 0) << QStringList {"den 0", "valid 0", "value nan", "string 0/0"};
    QTest::newRow("den only") << Pair(1, 2) << Pair(1, 3)
                              << QStringList {"den 3", "value 0.333333", "string 1/3"};
    QTest::newRow("num only") << Pair(1, 2) << Pair(3, 2)
                              << QStringList {"num 3", "value 1.5", "string 3/2"};
    QTest::newRow("same value") << Pair(30, 1) << Pair(60, 2) << QStringList {};
    QTest::newRow("still invalid") << Pair(0, 0) << Pair(9, 0) << QStringList {};
}

void TestFracFps::signalOrder()
{
    QFETCH(Pair, start);
    QFETCH(Pair, set);
    QFETCH(QStringList, expected);
    FracFps frac(start.first, start.second);
    QStringList *log = recordSignals(frac);
    frac.setNumDen(set.first, set.second);
    QCOMPARE(*log, expected);
}

void TestFracFps::readers()
{
    const FracFps ntsc(30000, 1001);
    QVERIFY(ntsc.isValid());
    QVERIFY(bool(ntsc));
    QCOMPARE(ntsc.value(), 30000.0 / 1001.0);
    QCOMPARE(ntsc.fastValue(), qint64(29));
    QCOMPARE(FracFps(-7, 2).fastValue(), qint64(-3));
    QCOMPARE(ntsc.toString(), QStringLiteral("30000/1001"));
    QCOMPARE(QString(ntsc), QStringLiteral("30000/1001"));
    QCOMPARE(pairOf(ntsc.invert()), Pair(1001, 30000));
    QCOMPARE(pairOf(FracFps(-3, 2).invert()), Pair(-2, 3));
    QCOMPARE(pairOf(FracFps(0, 1).invert()), Pair(0, 0));

    const FracFps invalid;
    QVERIFY(!invalid.isValid());
    QVERIFY(!invalid);
    QVERIFY(qIsNaN(invalid.value()));
    QCOMPARE(invalid.fastValue(), qint64(0));
    QCOMPARE(invalid.toString(), QStringLiteral("0/0"));
}

void TestFracFps::equality_data()
{
    QTest::addColumn<Pair>("a");
    QTest::addColumn<Pair>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("both invalid") << Pair(0, 0) << Pair(0, 0) << true;
    QTest::newRow("invalid and zero") << Pair(0, 0) << Pair(0, 1) << false;
    QTest::newRow("30 and ntsc") << Pair(30, 1) << Pair(30000, 1001) << false;
    QTest::newRow("same value") << Pair(60, 2) << Pair(30, 1) << true;
    QTest::newRow("large products") << Pair(int64Max, 3) << Pair(int64Max, 3) << true;
    QTest::newRow("large unequal")
        << Pair(int64Max, int64Max - 1) << Pair(int64Max - 1, int64Max - 2) << false;
}

void TestFracFps::equality()
{
    QFETCH(Pair, a);
    QFETCH(Pair, b);
    QFETCH(bool, equal);
    const FracFps fa(a.first, a.second), fb(b.first, b.second);
    QCOMPARE(fa == fb, equal);
    QCOMPARE(fb == fa, equal);
    QCOMPARE(fa != fb, !equal);
}

void TestFracFps::arithmetic_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<Pair>("a");
    QTest::addColumn<Pair>("b");
    QTest::addColumn<Pair>("expected");
    QTest::newRow("sum") << "+" << Pair(1, 3) << Pair(1, 6) << Pair(1, 2);
    QTest::newRow("difference to zero") << "-" << Pair(1, 2) << Pair(1, 2) << Pair(0, 1);
    QTest::newRow("difference") << "-" << Pair(1, 3) << Pair(1, 2) << Pair(-1, 6);
    QTest::newRow("product") << "*" << Pair(2, 3) << Pair(9, 4) << Pair(3, 2);
    QTest::newRow("quotient") << "/" << Pair(2, 3) << Pair(4, 9) << Pair(3, 2);
    QTest::newRow("by zero") << "/" << Pair(3, 1) << Pair(0, 1) << Pair(0, 0);
    QTest::newRow("invalid sum") << "+" << Pair(0, 0) << Pair(1, 2) << Pair(0, 0);
    QTest::newRow("invalid product") << "*" << Pair(1, 2) << Pair(0, 0) << Pair(0, 0);
    QTest::newRow("product overflow") << "*" << Pair(int64Max, 1) << Pair(2, 1) << Pair(0, 0);
    QTest::newRow("den overflow") << "*" << Pair(1, int64Max) << Pair(1, 2) << Pair(0, 0);
    QTest::newRow("sum overflow") << "+" << Pair(int64Max, 1) << Pair(1, 1) << Pair(0, 0);
    QTest::newRow("difference overflow") << "-" << Pair(int64Min, 1) << Pair(1, 1) << Pair(0, 0);
    QTest::newRow("quotient overflow") << "/" << Pair(int64Min, 1) << Pair(-1, 1) << Pair(0, 0);
}

void TestFracFps::arithmetic()
{
    QFETCH(QString, op);
    QFETCH(Pair, a);
    QFETCH(Pair, b);
    QFETCH(Pair, expected);
    const FracFps fa(a.first, a.second), fb(b.first, b.second);
    FracFps result;
    if (op == "+")
        result = fa + fb;
    else if (op == "-")
        result = fa - fb;
    else if (op == "*")
        result = fa * fb;
    else
        result = fa / fb;
    QCOMPARE(pairOf(result), expected);
}

void TestFracFps::scalarArithmetic()
{
    const FracFps three(3, 1);
    QCOMPARE(pairOf(0.5 * three), Pair(2, 1));
    QCOMPARE(pairOf(-0.5 * three), Pair(-1, 1));
    QCOMPARE(pairOf(0.5 * FracFps(3, 4)), Pair(1, 2));
    QCOMPARE(pairOf(1e300 * three), Pair(0, 0));
    QCOMPARE(pairOf(qQNaN() * three), Pair(0, 0));
    QCOMPARE(pairOf(2 * FracFps(3, 4)), Pair(3, 2));
    QCOMPARE(pairOf(2 * FracFps(int64Max, 1)), Pair(0, 0));
    QCOMPARE(pairOf(3 / FracFps(0, 1)), Pair(0, 0));
    QCOMPARE(pairOf(2 / FracFps(3, 4)), Pair(8, 3));
    QCOMPARE(pairOf(2 / FracFps(1, int64Min)), Pair(0, 0));
}

void TestFracFps::streamRoundTrip()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << FracFps(30000, 1001);
    }
    QCOMPARE(bytes.size(), 16);
    QCOMPARE(bytes.toHex(),
             QByteArray("0000000000007530"
                        "00000000000003e9"));

    FracFps target(1, 1);
    QSignalSpy spy(&target, &FracFps::stringChanged);
    QDataStream again(bytes);
    again >> target;
    QCOMPARE(pairOf(target), Pair(30000, 1001));
    QCOMPARE(spy.count(), 0);
}

void TestFracFps::corruptStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Pair>("expected");
    QByteArray overflow;
    {
        QDataStream out(&overflow, QIODevice::WriteOnly);
        out << int64Min << qint64(-1);
    }
    QByteArray unnormalised;
    {
        QDataStream out(&unnormalised, QIODevice::WriteOnly);
        out << qint64(6) << qint64(-4);
    }
    QTest::newRow("empty") << QByteArray() << Pair(1, 1);
    QTest::newRow("truncated") << overflow.left(12) << Pair(1, 1);
    QTest::newRow("overflowing values") << overflow << Pair(0, 0);
    QTest::newRow("unnormalised values") << unnormalised << Pair(-3, 2);
}

void TestFracFps::corruptStreams()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Pair, expected);
    FracFps target(1, 1);
    QDataStream in(bytes);
    in >> target;
    QCOMPARE(pairOf(target), expected);
    QCOMPARE(in.status() == QDataStream::Ok, bytes.size() >= 16);
}

void TestFracFps::variantsAndMetaType()
{
    const QVariant variant = FracFps::createVariant(60, 2);
    QCOMPARE(QMetaType::typeName(variant.userType()), "FracFps");
    QCOMPARE(QMetaType::type("FracFps"), qMetaTypeId<FracFps>());
    QCOMPARE(pairOf(variant.value<FracFps>()), Pair(30, 1));
    QVERIFY(variant == FracFps(30, 1).toVariant());
    QVERIFY(variant != FracFps(25, 1).toVariant());

    // A variant holding a fraction survives Qt's variant stream encoding.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << variant;
        QCOMPARE(out.status(), QDataStream::Ok);
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(back == variant);

    // The meta-type builds 0/0 without a source and copies otherwise.
    void *made = QMetaType::create(qMetaTypeId<FracFps>());
    QCOMPARE(pairOf(*static_cast<FracFps *>(made)), Pair(0, 0));
    QMetaType::destroy(qMetaTypeId<FracFps>(), made);
    const FracFps source(5, 4);
    made = QMetaType::create(qMetaTypeId<FracFps>(), &source);
    QCOMPARE(pairOf(*static_cast<FracFps *>(made)), Pair(5, 4));
    QMetaType::destroy(qMetaTypeId<FracFps>(), made);
}

void TestFracFps::debugForm()
{
    QString text;
    QDebug(&text) << FracFps(30000, 1001) << FracFps();
    QCOMPARE(text, QStringLiteral("FracFps(30000,1001) FracFps(0,0) "));
}

void TestFracFps::metaObjectMethods()
{
    const QMetaObject &meta = FracFps::staticMetaObject;
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    QCOMPARE(methods,
             (QStringList {"numChanged(qlonglong)", "denChanged(qlonglong)", "isValidChanged(bool)",
                           "valueChanged(double)", "stringChanged(QString)",
                           "setNumDen(qlonglong,qlonglong)", "setNumDen(QString)",
                           "setNum(qlonglong)", "setDen(qlonglong)", "resetNum()", "resetDen()"}));
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

QTEST_GUILESS_MAIN(TestFracFps)
#include "tst_fracfps.moc"
