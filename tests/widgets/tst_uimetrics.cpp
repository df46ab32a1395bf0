#include "tasks/ticketcategorytableview.h"
#include "widgets/appstylesheet.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

namespace {

QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    const bool aboutStyle = text.contains(QLatin1String("parse"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("style"), Qt::CaseInsensitive);
    if (type != QtDebugMsg && type != QtInfoMsg && aboutStyle)
        warnings << text;
}

void buildAt(int base, int scale = 100)
{
    baseFontPixelSize = base;
    buildUiMetrics(scale);
}

// The value of a property in the first rule of a selector that sets it.
QString declaration(const QString &sheet, const QString &selector, const QString &property)
{
    const QString opening = selector + QStringLiteral(" {");
    for (int start = sheet.indexOf(opening); start >= 0;
         start = sheet.indexOf(opening, start + 1)) {
        // Skip where the selector is the tail of a longer one.
        const bool own = start == 0 || sheet.at(start - 1) == QLatin1Char('\n')
            || sheet.midRef(start - 2, 2) == QLatin1String(", ");
        if (!own)
            continue;
        const int end = sheet.indexOf(QLatin1Char('}'), start);
        const QString body = sheet.mid(start + opening.size(), end - start - opening.size());
        const int at = body.indexOf(QLatin1Char(' ') + property + QStringLiteral(": "));
        if (at < 0)
            continue;
        const int from = at + property.size() + 3;
        int to = from;
        while (to < body.size() && body.at(to) != QLatin1Char(';')
               && body.at(to) != QLatin1Char(' '))
            ++to;
        return body.mid(from, to - from);
    }
    return QString();
}

// Polishes widgets of every styled kind under the sheet, which makes the
// style engine parse and apply each rule; returns the warnings it gave.
QStringList warningsOfSheet(const QString &sheet)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    qApp->setStyleSheet(sheet);
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *child : std::initializer_list<QWidget *> {
                 new QLabel(QStringLiteral("label")), new QPushButton(QStringLiteral("button")),
                 new QLineEdit, new QComboBox, new QCheckBox(QStringLiteral("check")),
                 new QRadioButton(QStringLiteral("radio")), new QScrollBar,
                 new QSlider(Qt::Horizontal), new QMenu})
            layout->addWidget(child);
        window.show();
        QApplication::processEvents();
        window.grab();
    }
    qApp->setStyleSheet(QString());
    qInstallMessageHandler(previous);
    return warnings;
}

} // namespace

class TestUiMetrics : public QObject
{
    Q_OBJECT

private slots:
    void ladderBeforeBuild();
    void ladder_data();
    void ladder();
    void namedSizes_data();
    void namedSizes();
    void scaleValues_data();
    void scaleValues();
    void placeholders_data();
    void placeholders();
    void styleSheetMatchesGolden();
    void styleSheetParsesCleanly();
    void startupScaleFromSettings();
    void statsPage_data();
    void statsPage();
    void helpers();
};

void TestUiMetrics::ladderBeforeBuild()
{
    // At program load every ladder entry holds its design size.
    QCOMPARE(px1, 1);
    QCOMPARE(px20, 20);
    QCOMPARE(px300, 300);
    QCOMPARE(scaledPx(33), 33);
    QVERIFY(appStyleSheet.isEmpty());
}

void TestUiMetrics::ladder_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QVector<int>>("expected"); // px1 px3 px5 px8 px10 px12 px15 px20 px100 px300

    QTest::newRow("15") << 15 << QVector<int> {1, 3, 5, 8, 10, 12, 15, 20, 100, 300};
    QTest::newRow("12") << 12 << QVector<int> {1, 2, 4, 6, 8, 10, 12, 16, 80, 240};
    QTest::newRow("13") << 13 << QVector<int> {1, 3, 4, 7, 9, 10, 13, 17, 87, 260};
    QTest::newRow("0") << 0 << QVector<int> {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void TestUiMetrics::ladder()
{
    QFETCH(int, base);
    QFETCH(QVector<int>, expected);
    buildAt(base);
    const QVector<int> actual {px1, px3, px5, px8, px10, px12, px15, px20, px100, px300};
    QCOMPARE(actual, expected);
    QCOMPARE(scaledPx(26), base == 15 ? 26 : base == 12 ? 21 : base == 13 ? 23 : 0);
    QCOMPARE(scaledPx(33), base == 15 ? 33 : base == 12 ? 26 : base == 13 ? 29 : 0);
}

void TestUiMetrics::namedSizes_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("contentWidth");
    QTest::addColumn<int>("avatarButton");
    QTest::addColumn<int>("iconFont");
    QTest::addColumn<int>("roundButton");
    QTest::addColumn<int>("minFrame");
    QTest::addColumn<int>("border");

    QTest::newRow("15") << 15 << 879 << 51 << 22 << 35 << 10 << 1;
    // 39 grows to 40: 39 - 26 is odd.
    QTest::newRow("12") << 12 << 704 << 40 << 17 << 27 << 8 << 1;
    QTest::newRow("13") << 13 << 761 << 45 << 19 << 30 << 10 << 1;
    QTest::newRow("0 keeps a border") << 0 << 0 << 0 << 0 << 0 << 0 << 1;
}

void TestUiMetrics::namedSizes()
{
    QFETCH(int, base);
    buildAt(base);
    QTEST(contentWidth, "contentWidth");
    QTEST(avatarButtonSize.width(), "avatarButton");
    QCOMPARE(avatarButtonSize.height(), avatarButtonSize.width());
    QTEST(iconFontPixelSize, "iconFont");
    QTEST(roundButtonSize.width(), "roundButton");
    QTEST(minFrameSide, "minFrame");
    QTEST(borderWidth, "border");
    QCOMPARE(avatarSize, QSize(scaledPx(33), scaledPx(33)));
    QCOMPARE(avatarColumnWidth, avatarButtonSize.width() + px18);
    QCOMPARE(iconLogoSize, scaledPx(52));
    QCOMPARE(mainWindowSize, QSize(scaledPx(1032), scaledPx(820)));
    // The tag pop-up's columns follow the metrics of the last build, not
    // those of the first call.
    QCOMPARE(TicketCategoryTableView::cellWidth(), (contentWidth - px10) / 3);
    QCOMPARE(smallSvgIconSize, QSize(px12, -1));
    QCOMPARE(editorMargins, QMargins(0, px5, px12, px5));
    QCOMPARE(editorBottomMargin, 2 * px8);
    QCOMPARE(editorSideMargin, 0);
}

void TestUiMetrics::scaleValues_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("imageWidth");
    QTest::addColumn<int>("attachmentSide");
    QTest::addColumn<int>("spacing"); // %40
    QTest::addColumn<int>("controlFont"); // %41

    QTest::newRow("100") << 100 << 565 << 100 << 13 << 12;
    QTest::newRow("125") << 125 << 706 << 125 << 14 << 14;
    QTest::newRow("175 has no entry") << 175 << 989 << 175 << 10 << 10;
    QTest::newRow("250") << 250 << 1413 << 250 << 13 << 12;
}

void TestUiMetrics::scaleValues()
{
    QFETCH(int, scale);
    buildAt(15, scale);
    QCOMPARE(interfaceScale, scale / 100.0);
    QTEST(commentImageWidth, "imageWidth");
    QTEST(attachmentMinSide, "attachmentSide");
    QTEST(declaration(appStyleSheet, QStringLiteral("SettingsForm QCheckBox, QRadioButton"),
                      QStringLiteral("spacing"))
              .chopped(2)
              .toInt(),
          "spacing");
    QTEST(declaration(appStyleSheet, QStringLiteral("SettingsForm QPushButton"),
                      QStringLiteral("font-size"))
              .chopped(2)
              .toInt(),
          "controlFont");
}

void TestUiMetrics::placeholders_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");

    const QString groove = QStringLiteral("VideoPlayerControls QSlider::groove:horizontal");
    const QString handle = QStringLiteral("VideoPlayerControls QSlider::handle:horizontal");
    QTest::newRow("15 groove") << 15 << groove << "height"
                               << "6px";
    QTest::newRow("15 handle") << 15 << handle << "width"
                               << "12px";
    QTest::newRow("15 handle margin") << 15 << handle << "margin-top"
                                      << "-3px";
    QTest::newRow("13 groove") << 13 << groove << "height"
                               << "4px";
    QTest::newRow("13 handle") << 13 << handle << "width"
                               << "10px";
    QTest::newRow("13 handle margin") << 13 << handle << "margin-top"
                                      << "-3px";
    QTest::newRow("12 title") << 12 << "QLabel#appTitleLabel"
                              << "font-size"
                              << "21px";
    QTest::newRow("colour with alpha") << 15 << "QWidget#ticketsWidget"
                                       << "background-color"
                                       << "#fff4f4f4";
    QTest::newRow("accent") << 15 << "QPushButton"
                            << "background"
                            << "#ff386ab3";
    QTest::newRow("no unit") << 12 << "QLabel#notificationBar"
                             << "padding-left"
                             << "24";
    QTest::newRow("arrow offset") << 12 << "QComboBox::down-arrow"
                                  << "left"
                                  << "-4px";
    QTest::newRow("zero base") << 0 << "QLineEdit"
                               << "border"
                               << "1px";
}

void TestUiMetrics::placeholders()
{
    QFETCH(int, base);
    QFETCH(QString, rule);
    QFETCH(QString, property);
    buildAt(base);
    QTEST(declaration(appStyleSheet, rule, property), "value");
}

void TestUiMetrics::styleSheetMatchesGolden()
{
    buildAt(15, 100);
    QFile golden(QStringLiteral(TAVO_SOURCE_DIR "/tests/widgets/data/appstylesheet-15-100.qss"));
    const QString expected
        = golden.open(QIODevice::ReadOnly) ? QString::fromUtf8(golden.readAll()) : QString();
    if (appStyleSheet != expected) {
        // Left beside the test program for a diff against the golden file.
        QFile actual(QStringLiteral(TAVO_BINARY_DIR "/tests/widgets/appstylesheet-15-100.qss"));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(appStyleSheet.toUtf8());
        QFAIL(qPrintable(QStringLiteral("differs from the golden file; actual in ")
                         + actual.fileName()));
    }
    QVERIFY(!appStyleSheet.contains(QRegularExpression(QStringLiteral("%\\d"))));
    QCOMPARE(appStyleSheet.count(QLatin1Char('{')), 105);
}

void TestUiMetrics::styleSheetParsesCleanly()
{
    // The check itself sees a sheet that does not parse.
    QVERIFY(warningsOfSheet(QStringLiteral("QLabel { color: red; ")).join(' ').contains("parse"));
    buildAt(15, 100);
    const QStringList found = warningsOfSheet(appStyleSheet);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestUiMetrics::startupScaleFromSettings()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    QSettings().setValue(QStringLiteral("AppSettings/scaleFactor"), 125);
    baseFontPixelSize = 15;
    buildUiMetrics();
    QCOMPARE(interfaceScale, 1.25);
    QCOMPARE(attachmentMinSide, 125);
    QSettings().remove(QStringLiteral("AppSettings/scaleFactor"));
}

void TestUiMetrics::statsPage_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "tavo.example"
                           << "acme"
                           << "https://acme.tavo.example/stats/screenshots";
    QTest::newRow("hyphen") << "tavo.example"
                            << "a-1"
                            << "https://a-1.tavo.example/stats/screenshots";
    QTest::newRow("dot") << "tavo.example"
                         << "evil.com/x?"
                         << "";
    QTest::newRow("at") << "tavo.example"
                        << "me@other"
                        << "";
    QTest::newRow("leading hyphen") << "tavo.example"
                                    << "-a"
                                    << "";
    QTest::newRow("empty id") << "tavo.example"
                              << ""
                              << "";
    QTest::newRow("empty host") << ""
                                << "acme"
                                << "";
}

void TestUiMetrics::statsPage()
{
    QFETCH(QString, host);
    QFETCH(QString, company);
    QFETCH(QString, expected);
    const QUrl url = screenshotStatsPage(host, company);
    QCOMPARE(url.toString(), expected);
    QCOMPARE(url.isValid(), !expected.isEmpty());
}

void TestUiMetrics::helpers()
{
    QCOMPARE(roundUpToEven(5), 6);
    QCOMPARE(roundUpToEven(6), 6);
    QCOMPARE(roundUpToEven(0), 0);
    QCOMPARE(roundHalfAway(2.5), 3);
    QCOMPARE(roundHalfAway(-2.5), -3);
    QCOMPARE(scaleSpacingExtra(125), 4);
    QCOMPARE(scaleSpacingExtra(175), 0);
    QCOMPARE(accentColor.name(QColor::HexArgb), QStringLiteral("#ff386ab3"));
    QCOMPARE(annotationColors.size(), std::size_t(9));
}

QTEST_MAIN(TestUiMetrics)
#include "tst_uimetrics.moc"
