#include "formfixture.h"

#include "mainwindow/joinprojectnotification.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>

using namespace FormFixture;

namespace {

// What a person reads in the title.
QString plainTitle(const JoinProjectNotification &page)
{
    QTextDocument document;
    document.setHtml(child<QLabel>(page, "label")->text());
    return document.toPlainText().simplified();
}

} // namespace

class TestJoinProjectNotification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void title_data();
    void title();
    void titleTemplate();
    void okayClicks();
    void layout_data();
    void layout();
    void picture();
};

void TestJoinProjectNotification::initTestCase()
{
    registerFonts();
    useFontPixelSize(15);
}

void TestJoinProjectNotification::title_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("bold");

    QTest::newRow("one project") << QStringList {"Apollo"} << "Acme"
                                 << "You got access to Apollo project owned by Acme company"
                                 << " Apollo ";
    QTest::newRow("two projects")
        << QStringList {"Apollo", "Gemini"} << "Acme"
        << "You got access to Apollo, Gemini projects owned by Acme company"
        << " Apollo, Gemini ";
    QTest::newRow("no project") << QStringList {} << "Acme"
                                << "You got access to project owned by Acme company"
                                << "  ";
    QTest::newRow("markup in names")
        << QStringList {"<i>Big</i> & Co", "R&D"} << "<b>Acme</b>"
        << "You got access to <i>Big</i> & Co, R&D projects owned by <b>Acme</b> company"
        << " &lt;i&gt;Big&lt;/i&gt; &amp; Co, R&amp;D ";
    QTest::newRow("place markers in names")
        << QStringList {"Plan %2", "%1"} << "%3 Ltd"
        << "You got access to Plan %2, %1 projects owned by %3 Ltd company"
        << " Plan %2, %1 ";
}

void TestJoinProjectNotification::title()
{
    QFETCH(QStringList, names);
    QFETCH(QString, company);
    QFETCH(QString, shown);
    QFETCH(QString, bold);

    JoinProjectNotification page;
    page.setProjects(names, company);
    QCOMPARE(plainTitle(page), shown);
    const QString html = child<QLabel>(page, "label")->text();
    QVERIFY2(html.contains(QStringLiteral("<b>%1</b>").arg(bold)), qPrintable(html));
}

void TestJoinProjectNotification::titleTemplate()
{
    QCOMPARE(JoinProjectNotification::titleText({"Apollo"}, "Acme"),
             QString("<html><head> <style> p.big {line-height: 1.2;} </style></head><body>"
                     "<p class=big >You got access to <b> Apollo </b> project <br> owned by Acme "
                     "company</p></body></html>"));
    // Before any projects are set the title has the same form.
    JoinProjectNotification page;
    QVERIFY(plainTitle(page).startsWith("You got access to "));
    QVERIFY(plainTitle(page).endsWith(" company"));
}

void TestJoinProjectNotification::okayClicks()
{
    JoinProjectNotification page;
    QSignalSpy clicked(&page, &JoinProjectNotification::clicked);
    auto *button = child<QPushButton>(page, "buttonOk");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("Okay"));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    page.show();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);
}

void TestJoinProjectNotification::layout_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QSize>("buttonSize");
    QTest::addColumn<int>("titlePixels");
    QTest::addColumn<int>("accessPixels");
    QTest::newRow("font 15") << 15 << QSize(135, 42) << 20 << 16;
    QTest::newRow("font 20") << 20 << QSize(180, 56) << 27 << 21;
}

void TestJoinProjectNotification::layout()
{
    QFETCH(int, base);
    QFETCH(QSize, buttonSize);
    QFETCH(int, titlePixels);
    QFETCH(int, accessPixels);
    useFontPixelSize(base);

    JoinProjectNotification page;
    QCOMPARE(page.objectName(), QString("JoinProjectNotification"));
    auto *button = child<QPushButton>(page, "buttonOk");
    QCOMPARE(button->size(), buttonSize);
    QCOMPARE(button->minimumSize(), buttonSize);
    QCOMPARE(button->maximumSize(), buttonSize);
    QCOMPARE(child<QLabel>(page, "label")->font().pixelSize(), titlePixels);
    QCOMPARE(child<QLabel>(page, "labelAccess")->font().pixelSize(), accessPixels);
    QCOMPARE(child<QLabel>(page, "labelUse")->font().pointSize(), 11);
    QCOMPARE(child<QLabel>(page, "label")->styleSheet(), QString("color:  #C44512;"));

    // Frames top to bottom, as the page reads.
    QStringList frames;
    for (int i = 0; i < page.layout()->count(); ++i)
        if (QWidget *widget = page.layout()->itemAt(i)->widget())
            frames << widget->objectName();
    QCOMPARE(frames, (QStringList {"frame_5", "frame", "frame_2", "frame_3"}));

    QTextDocument access;
    access.setHtml(child<QLabel>(page, "labelAccess")->text());
    const QString list = access.toPlainText();
    for (const char *item : {"You have access to:", "All tasks in the project", "Chat",
                             "Tasks creation", "Unlimited conversations", "Push notifications",
                             "Instant messenger", "Mouse and keyboard activity tracker"})
        QVERIFY2(list.contains(QString::fromUtf8(item)), item);
    QCOMPARE(list.count(QChar(0x2022)), 7);
    const QString use = child<QLabel>(page, "labelUse")->text();
    QVERIFY(use.contains(QChar(0xe863)));
    QVERIFY(use.contains("Use left menu icons to switch between projects"));
    useFontPixelSize(15);
}

void TestJoinProjectNotification::picture()
{
    JoinProjectNotification page;
    page.setProjects({"Apollo", "Gemini <beta>"}, "Acme & Sons");
    page.resize(scaledPx(743), scaledPx(622));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QImage image = keepPicture(page, "tst_joinprojectnotification", "notice");
    // The button is filled with its orange.
    auto *button = child<QPushButton>(page, "buttonOk");
    const QPoint inButton = button->mapTo(&page, QPoint(4, button->height() / 2));
    QCOMPARE(image.pixelColor(inButton), QColor(0xc4, 0x45, 0x12));
}

QTEST_MAIN(TestJoinProjectNotification)
#include "tst_joinprojectnotification.moc"
