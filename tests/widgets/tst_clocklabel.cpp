#include "widgetfixtures.h"

#include "widgets/clockglyphs.h"
#include "widgets/clocklabel.h"
#include "widgets/clocktext.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStyleFactory>

using namespace WidgetFixtures;

class TestClockLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(); }
    void patterns_data();
    void patterns();
    void hintsOfAPlainLabel_data();
    void hintsOfAPlainLabel();
    void glyphsDrawAsDrawText_data();
    void glyphsDrawAsDrawText();
    void glyphsLeaveOtherTexts_data();
    void glyphsLeaveOtherTexts();
    void paintsAsAPlainLabel_data();
    void paintsAsAPlainLabel();
    void followsAChangeOfStyle();
};

namespace {

// Times a clock shows, of two patterns and across every digit.
const QStringList kTimes {"00:00:00", "00:00:01", "01:23:45", "06:07:08", "09:59:59",
                          "11:11:11", "12:34:56", "23:59:59", "47:28:19", "99:99:99"};

QFont fontOf(const QString &family, int pixelSize, int weight = QFont::Normal)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QImage blank(const QSize &size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(0x16, 0x60, 0xa1));
    return image;
}

// A paint device that keeps the text of each text item painted on it: empty
// for glyphs drawn without their text (a glyph run).
class TextItemLog : public QPaintDevice
{
public:
    explicit TextItemLog(const QSize &size)
        : m_size(size)
    { }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QStringList texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
        Type type() const override { return User; }
        QStringList texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

QImage rendered(QWidget &widget, qreal ratio)
{
    QImage image = blank(widget.size(), ratio);
    widget.render(&image);
    return image;
}

} // namespace

void TestClockLabel::patterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("clock") << "01:29:57"
                           << "00:00:00";
    QTest::newRow("hundred hours") << "100:00:00"
                                   << "000:00:00";
    QTest::newRow("hours and minutes") << "3h 22m"
                                       << "0h 00m";
    QTest::newRow("no digits") << "--:--"
                               << "--:--";
    QTest::newRow("empty") << ""
                           << "";
}

void TestClockLabel::patterns()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QCOMPARE(ClockText::pattern(text), pattern);
}

void TestClockLabel::hintsOfAPlainLabel_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("steps");

    const QStringList clock {"text 00:00:01",  "text 00:00:02", "text 00:59:59", "text 99:59:59",
                             "text 100:00:00", "text 0:00",     "text 3h 22m",   "text 13h 2m"};
    QTest::newRow("texts") << QString() << clock;
    QTest::newRow("texts in a sheet's font")
        << QStringLiteral("font-size: 21px; font-weight: 600; padding: 3px 9px") << clock;
    QTest::newRow("font between texts")
        << QString()
        << QStringList {"text 00:00:01", "font 24", "text 00:00:02", "font 11", "text 00:00:03"};
    QTest::newRow("margins between texts")
        << QString()
        << QStringList {"text 00:00:01", "margins 7", "text 00:00:02", "indent 12",
                        "text 00:00:03"};
}

// After every step the clock label asks for the size a plain label with the
// same text and settings asks for; the fonts here have tabular digits, so
// the hints come from its pattern cache.
void TestClockLabel::hintsOfAPlainLabel()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, steps);

    ClockLabel clock;
    QLabel plain;
    for (QLabel *label : {static_cast<QLabel *>(&clock), &plain})
        label->setStyleSheet(sheet);
    for (const QString &step : qAsConst(steps)) {
        const QString value = step.section(QLatin1Char(' '), 1);
        for (QLabel *label : {static_cast<QLabel *>(&clock), &plain}) {
            if (step.startsWith(QLatin1String("text ")))
                label->setText(value);
            else if (step.startsWith(QLatin1String("font "))) {
                QFont font = label->font();
                font.setPixelSize(value.toInt());
                label->setFont(font);
            } else if (step.startsWith(QLatin1String("margins ")))
                label->setContentsMargins(value.toInt(), 1, value.toInt(), 1);
            else if (step.startsWith(QLatin1String("indent ")))
                label->setIndent(value.toInt());
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        QCOMPARE(clock.sizeHint(), plain.sizeHint());
        QCOMPARE(clock.minimumSizeHint(), plain.minimumSizeHint());
    }
    QVERIFY(ClockText::digitsShareOneWidth(clock.font()));
}

void TestClockLabel::glyphsDrawAsDrawText_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("flags");

    const int left = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight;
    const QFont open15 = fontOf(QStringLiteral("Open Sans"), 15);
    QTest::newRow("open sans 15") << open15 << 1.0 << QRect(0, 0, 90, 24) << left;
    QTest::newRow("open sans 11, offset")
        << fontOf(QStringLiteral("Open Sans"), 11) << 1.0 << QRect(3, 5, 70, 17) << left;
    QTest::newRow("open sans 21 bold") << fontOf(QStringLiteral("Open Sans"), 21, QFont::Bold)
                                       << 1.0 << QRect(2, 1, 130, 34) << left;
    for (const qreal ratio : {1.25, 1.5, 2.0})
        QTest::newRow(qPrintable(QStringLiteral("open sans 15 at %1").arg(ratio)))
            << open15 << ratio << QRect(1, 2, 90, 23) << left;
    QTest::newRow("centred") << open15 << 1.25 << QRect(0, 0, 101, 31)
                             << int(Qt::AlignCenter | Qt::TextForceLeftToRight);
    QTest::newRow("right, bottom")
        << open15 << 1.0 << QRect(0, 0, 97, 30)
        << int(Qt::AlignRight | Qt::AlignBottom | Qt::TextForceLeftToRight);
    QTest::newRow("too narrow: clipped") << open15 << 1.5 << QRect(4, 0, 40, 12) << left;
}

// A new time from the glyphs laid out for its pattern gives the pixels
// drawText gives.
void TestClockLabel::glyphsDrawAsDrawText()
{
    QFETCH(QFont, font);
    QFETCH(qreal, ratio);
    QFETCH(QRect, rect);
    QFETCH(int, flags);

    const QSize size(rect.right() + 12, rect.bottom() + 12);
    ClockGlyphs glyphs;
    for (const QString &time : kTimes + QStringList {"100:00:00", "7:05"}) {
        QImage expected = blank(size, ratio), actual = blank(size, ratio);
        {
            QPainter painter(&expected);
            painter.setFont(font);
            painter.setPen(QColor(0xa0, 0xd0, 0xfd));
            painter.drawText(rect, flags, time);
        }
        {
            QPainter painter(&actual);
            painter.setFont(font);
            painter.setPen(QColor(0xa0, 0xd0, 0xfd));
            QVERIFY2(glyphs.prepare(painter, rect, flags, time), qPrintable(time));
            glyphs.draw(painter, time);
        }
        if (actual != expected) {
            keepArtefact(expected, QStringLiteral("drawtext-") + QTest::currentDataTag());
            keepArtefact(actual, QStringLiteral("glyphs-") + QTest::currentDataTag());
        }
        QVERIFY2(actual == expected, qPrintable(time));
    }
}

void TestClockLabel::glyphsLeaveOtherTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("flags");

    const QFont font = fontOf(QStringLiteral("Open Sans"), 15);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    QFont underlined = font;
    underlined.setUnderline(true);
    QTest::newRow("hours and minutes") << "3h 22m" << font << left;
    QTest::newRow("no digits") << "--:--" << font << left;
    QTest::newRow("empty") << "" << font << left;
    QTest::newRow("underlined font") << "00:00:01" << underlined << left;
    // Its "11" is narrower than two ones.
    QTest::newRow("digits kerned in pairs")
        << "00:11:01" << fontOf(QStringLiteral("Arial"), 13) << left;
    QTest::newRow("word wrap") << "00:00:01" << font << int(left | Qt::TextWordWrap);
    QTest::newRow("justified") << "00:00:01" << font << int(Qt::AlignJustify);
}

// What the glyphs do not draw as drawText would is left to drawText.
void TestClockLabel::glyphsLeaveOtherTexts()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(int, flags);

    QImage image = blank(QSize(100, 30), 1);
    QPainter painter(&image);
    painter.setFont(font);
    ClockGlyphs glyphs;
    QVERIFY(!glyphs.prepare(painter, QRect(0, 0, 100, 30), flags, text));
}

void TestClockLabel::paintsAsAPlainLabel_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("glyphs"); // the clock draws its times from glyphs

    // The program's font, in the task bar's colours.
    const QString task
        = QStringLiteral("font-family: 'Open Sans'; color: #a0d0fd; background: #1660a1;");
    QTest::newRow("task bar clock") << task << QString() << 1.0 << true;
    QTest::newRow("task bar clock at 1.5") << task << QString() << 1.5 << true;
    QTest::newRow("task bar clock at 2") << task << QString() << 2.0 << true;
    QTest::newRow("sheet font") << task + "font-size: 21px; font-weight: 600; padding: 3px 9px"
                                << QString() << 1.25 << true;
    QTest::newRow("centred, margin") << task << "center margin" << 1.0 << true;
    QTest::newRow("right, indent") << task << "right indent" << 1.5 << true;
    QTest::newRow("framed") << task << "frame" << 1.0 << true;
    QTest::newRow("too small") << task << "small" << 1.0 << true;
    QTest::newRow("disabled") << task << "disabled" << 1.0 << false;
    QTest::newRow("application's style sheet")
        << QString() << "app QLabel { " + task + " }" << 1.0 << true;
    QTest::newRow("font kerning digits")
        << "color: #a0d0fd; background: #1660a1;" << QString() << 1.0 << false;
}

// The clock paints its times, and what it does not draw from glyphs, as a
// plain label with the same text and settings does.
void TestClockLabel::paintsAsAPlainLabel()
{
    QFETCH(QString, sheet);
    QFETCH(QString, setup);
    QFETCH(qreal, ratio);
    QFETCH(bool, glyphs);

    if (setup.startsWith(QLatin1String("app ")))
        qApp->setStyleSheet(setup.mid(4));
    const auto noAppSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    ClockLabel clock;
    QLabel plain;
    for (QLabel *label : {static_cast<QLabel *>(&clock), &plain}) {
        label->setStyleSheet(sheet);
        label->setAutoFillBackground(true);
        if (setup.contains(QLatin1String("center")))
            label->setAlignment(Qt::AlignCenter);
        if (setup.contains(QLatin1String("margin")))
            label->setMargin(3);
        if (setup.contains(QLatin1String("right")))
            label->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        if (setup.contains(QLatin1String("indent")))
            label->setIndent(7);
        if (setup.contains(QLatin1String("frame")))
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setEnabled(!setup.contains(QLatin1String("disabled")));
        label->setText(kTimes.first());
        label->ensurePolished();
        const QSize hint = label->sizeHint();
        label->resize(setup.contains(QLatin1String("small")) ? hint - QSize(20, 6)
                                                             : hint + QSize(13, 7));
    }
    for (const QString &time : kTimes + QStringList {"3h 22m", "100:00:00"}) {
        clock.setText(time);
        plain.setText(time);
        const QImage expected = rendered(plain, ratio), actual = rendered(clock, ratio);
        if (actual != expected) {
            keepArtefact(expected, QStringLiteral("label-") + QTest::currentDataTag());
            keepArtefact(actual, QStringLiteral("clock-") + QTest::currentDataTag());
        }
        QVERIFY2(actual == expected, qPrintable(time));
    }
    // The rows that should draw from glyphs do: the text goes to the paint
    // engine as glyphs alone.
    TextItemLog log(clock.size());
    clock.setText(kTimes.last());
    clock.render(&log);
    QCOMPARE(log.texts(), QStringList {glyphs ? QString() : kTimes.last()});
}

// A clock draws its own glyphs only under a standard style; it sees the
// application's style change after it painted, also back again.
void TestClockLabel::followsAChangeOfStyle()
{
    const QString before = qApp->style()->objectName();
    const auto restore = qScopeGuard([before] { qApp->setStyle(before); });
    qApp->setStyle(QStringLiteral("fusion"));
    ClockLabel clock;
    clock.setStyleSheet(QStringLiteral("font-family: 'Open Sans';"));
    clock.setText(kTimes.first());
    clock.resize(clock.sizeHint() + QSize(10, 4));
    const auto textsDrawn = [&clock](const QString &time) {
        TextItemLog log(clock.size());
        clock.setText(time);
        clock.render(&log);
        return log.texts();
    };
    QCOMPARE(textsDrawn(kTimes.at(1)), QStringList {QString()});
    // A style of its own (a proxy has no standard name) draws the text.
    qApp->setStyle(new QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))));
    QCOMPARE(textsDrawn(kTimes.at(2)), QStringList {kTimes.at(2)});
    qApp->setStyle(QStringLiteral("fusion"));
    QCOMPARE(textsDrawn(kTimes.last()), QStringList {QString()});
}

QTEST_MAIN(TestClockLabel)
#include "tst_clocklabel.moc"
