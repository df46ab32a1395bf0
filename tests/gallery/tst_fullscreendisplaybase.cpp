#include "gallery/fullscreendisplaybase.h"

#include "core/globals.h"
#include "entities/userscache.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"
#include "servicecall.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace servicecall;

namespace {

// A viewer with an edit mode of its own.
class EditingViewer : public FullScreenDisplayBase
{
public:
    using FullScreenDisplayBase::FullScreenDisplayBase;
    bool isEditMode() const override { return editing; }
    bool editing = false;
};

bool needTwoScreens()
{
    return QGuiApplication::screens().size() >= 2;
}

void escape(QWidget *viewer)
{
    QTest::keyClick(viewer, Qt::Key_Escape);
    QCoreApplication::processEvents();
}

} // namespace

class TestFullScreenDisplayBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void geometry_data();
    void geometry();
    void buttons();
    void escapeKey();
    void presses();
    void companyTime_data();
    void companyTime();
    void captionHtml();
    void captionOfAuthor();

private:
    FakeService m_service;
};

void TestFullScreenDisplayBase::initTestCase()
{
    if (!needTwoScreens()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the two-screen display is missing (TAVO_TEST_DUAL_DISPLAY)");
        QSKIP("needs the two-screen display of scripts/test");
    }
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestFullScreenDisplayBase::geometry_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("centred half screen") << QPoint(300, 300) << false << QRect(500, 270, 920, 540);
    QTest::newRow("full screen, first screen")
        << QPoint(300, 300) << true << QRect(0, 0, 1920, 1080);
    QTest::newRow("full screen under the cursor")
        << QPoint(2500, 500) << true << QRect(1920, 0, 1280, 1024);
}

void TestFullScreenDisplayBase::geometry()
{
    QFETCH(QPoint, cursor);
    QFETCH(bool, fullScreen);
    QFETCH(QRect, expected);
    QCursor::setPos(cursor);
    QVERIFY(QTest::qWaitFor([&] { return QCursor::pos() == cursor; }, 3000));
    auto *viewer = new FullScreenDisplayBase(-1, QDateTime(), nullptr, true, fullScreen);
    QCOMPARE(viewer->geometry(), expected);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTest::qWait(50);
    viewer->grab().save(artefactPath("tst_fullscreendisplaybase",
                                     QString(QTest::currentDataTag()).replace(' ', '_') + ".png"));
    viewer->close();
}

void TestFullScreenDisplayBase::buttons()
{
    QCursor::setPos(300, 300);
    QPointer<FullScreenDisplayBase> with
        = new FullScreenDisplayBase(-1, QDateTime(), nullptr, true, false);
    QCOMPARE(with->closeButton()->geometry(), QRect(920 - px50, 0, px50, px50));
    QCOMPARE(with->downloadButton()->geometry(), QRect(920 - 2 * px50, 0, px50, px50));
    QCOMPARE(with->closeButton()->text(), QString(QChar(0xF00D)));
    QCOMPARE(with->downloadButton()->text(), QString(QChar(0xF019)));
    QCOMPARE(with->avatarLabel()->geometry(), QRect(12, 12, scaledPx(36), scaledPx(36)));
    QSignalSpy download(with.data(), &FullScreenDisplayBase::downloadSig);
    with->show();
    QVERIFY(QTest::qWaitForWindowExposed(with));
    QTest::mouseClick(with->downloadButton(), Qt::LeftButton);
    QCOMPARE(download.count(), 1);
    QVERIFY(Globals::instance().hasFullScreenViewer());
    QTest::mouseClick(with->closeButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return with.isNull(); }, 3000));
    QVERIFY(!Globals::instance().hasFullScreenViewer());

    auto *without = new FullScreenDisplayBase(-1, QDateTime(), nullptr, false, false);
    QVERIFY(!without->downloadButton());
    QCOMPARE(without->closeButton()->geometry(), QRect(920 - px50, 0, px50, px50));
    delete without;
}

void TestFullScreenDisplayBase::escapeKey()
{
    QCursor::setPos(300, 300);
    QPointer<EditingViewer> viewer = new EditingViewer(-1, QDateTime(), nullptr, false, false);
    QSignalSpy edit(viewer.data(), &FullScreenDisplayBase::editMode);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    viewer->activateWindow();
    viewer->setBlockClose(true);
    escape(viewer);
    QVERIFY(viewer);
    QCOMPARE(edit.count(), 0);
    viewer->setBlockClose(false);
    viewer->editing = true;
    escape(viewer);
    QVERIFY(viewer);
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit[0][0].toBool(), false);
    viewer->editing = false;
    escape(viewer);
    QVERIFY(QTest::qWaitFor([&] { return viewer.isNull(); }, 3000));
    QVERIFY(!Globals::instance().hasFullScreenViewer());
}

void TestFullScreenDisplayBase::presses()
{
    QCursor::setPos(300, 300);
    auto *viewer = new FullScreenDisplayBase(-1, QDateTime(), nullptr, false, false);
    QSignalSpy clicked(viewer, &FullScreenDisplayBase::clicked);
    QTest::mousePress(viewer, Qt::RightButton, {}, QPoint(400, 300));
    QCOMPARE(clicked.count(), 0);
    QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(clicked.count(), 1);
    delete viewer;
}

void TestFullScreenDisplayBase::companyTime_data()
{
    QTest::addColumn<int>("local");
    QTest::addColumn<int>("company"); // minutes; -1: no company
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTC+2, company offset 60") << 7200 << 60 << "05 Mar 2024 11:00";
    QTest::newRow("no company") << 7200 << -1 << "05 Mar 2024 12:00";
    QTest::newRow("company at the local offset") << 3600 << 60 << "05 Mar 2024 10:00";
}

void TestFullScreenDisplayBase::companyTime()
{
    QFETCH(int, local);
    QFETCH(int, company);
    QFETCH(QString, shown);
    const QDateTime date(QDate(2024, 3, 5), QTime(10, 0));
    const QDateTime moved = FullScreenDisplayBase::companyTime(
        date, local, company < 0 ? std::nullopt : std::optional<int>(company));
    QCOMPARE(moved.offsetFromUtc(), local);
    QCOMPARE(QLocale(QLocale::English).toString(moved, "dd MMM yyyy H:mm"), shown);
}

void TestFullScreenDisplayBase::captionHtml()
{
    const QDateTime date(QDate(2024, 12, 3), QTime(9, 5), Qt::OffsetFromUTC, 0);
    QCOMPARE(FullScreenDisplayBase::captionHtml("ada <b>x</b> & co", date),
             QString("<html><b><font color=\"white\">Ada &lt;b&gt;x&lt;/b&gt; &amp; co</font></b>"
                     "<br><font color=\"#cccccc\">03 Dec 2024 9:05</font></html>"));
    QVERIFY(FullScreenDisplayBase::captionHtml("", date).contains("\"white\"></font>"));
}

void TestFullScreenDisplayBase::captionOfAuthor()
{
    QCursor::setPos(300, 300);
    const QJsonObject eve {
        {"id", 103}, {"id_company", 11}, {"name", "<i>eve</i>"}, {"email", "eve@example.test"}};
    QVERIFY(m_service.script(QJsonObject {{"path", "/users/foreign"},
                                          {"status", 200},
                                          {"json", QJsonObject {{"users", QJsonArray {eve}}}},
                                          {"times", 0}}));
    auto *viewer = new FullScreenDisplayBase(103, QDateTime(QDate(2024, 3, 5), QTime(10, 0)),
                                             nullptr, true, false);
    viewer->show();
    QVERIFY(QTest::qWaitFor([&] { return viewer->captionLabel() != nullptr; }, 10000));
    QLabel *caption = viewer->captionLabel();
    QVERIFY2(caption->text().contains("&lt;i&gt;eve&lt;/i&gt;"), qPrintable(caption->text()));
    QCOMPARE(caption->textFormat(), Qt::RichText);
    QCOMPARE(caption->pos(), QPoint(12 + scaledPx(36) - 1 + px10, 12));
    // A later report updates the one caption.
    emit Globals::instance().usersCache()->cacheChanged(103);
    emit Globals::instance().usersCache()->cacheChanged(103);
    int captions = 0;
    for (QLabel *label : viewer->findChildren<QLabel *>())
        captions += label->text().contains("eve");
    QCOMPARE(captions, 1);
    QCOMPARE(viewer->captionLabel(), caption);
    QTest::qWait(50);
    viewer->grab().save(artefactPath("tst_fullscreendisplaybase", "caption.png"));
    delete viewer;
}

int main(int argc, char **argv)
{
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
    QApplication app(argc, argv);
    TestFullScreenDisplayBase test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fullscreendisplaybase.moc"
