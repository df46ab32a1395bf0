// The item-view tool tip and the send-button pop-up on the two-screen
// display of the test script (1920x1080 at 0,0 and 1280x1024 at 1920,0):
// where they appear, near screen edges and on the second screen, which
// events they take, and the send-key choice.

#include "logcapture.h"
#include "widgetfixtures.h"

#include "comments/baseeditor.h"
#include "comments/commenttextedit.h"
#include "comments/sendbuttontooltip.h"
#include "core/globals.h"
#include "core/settings.h"
#include "widgets/clickablelabel.h"
#include "widgets/tooltip.h"
#include "widgets/tooltipwidget.h"

#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>

using namespace WidgetFixtures;

namespace {

// Sees the requests that the tool tip passes on.
class Witness : public QObject
{
public:
    int seen = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++seen;
        return false;
    }
};

// The main form stand-in: a frameless host with a list of three rows, the
// second one without a tool-tip text, the list `listLeft` from the host's
// left edge.
struct ListHost
{
    QWidget host;
    QListView *view;
    QStandardItemModel model;
    Witness witness;
    ToolTip tip {&host};

    ListHost(const QRect &geometry, int listWidth, int listLeft = 0)
    {
        host.setWindowFlags(Qt::FramelessWindowHint);
        host.setGeometry(geometry);
        const QStringList tips {"Project Alpha, 3 tasks", "", "Project Gamma"};
        for (int i = 0; i < tips.size(); ++i) {
            auto *item = new QStandardItem(QStringLiteral("Row %1").arg(i + 1));
            item->setToolTip(tips.at(i));
            model.appendRow(item);
        }
        view = new QListView(&host);
        view->setModel(&model);
        view->setGeometry(listLeft, 40, listWidth, geometry.height() - 80);
        // The filter installed last sees events first.
        view->viewport()->installEventFilter(&witness);
        view->viewport()->installEventFilter(&tip);
        host.show();
    }

    QPoint rowCentre(int row) const { return view->visualRect(model.index(row, 0)).center(); }

    // Sends a tool-tip request at a viewport point; true when the tool tip
    // took it.
    bool request(const QPoint &at)
    {
        const int before = witness.seen;
        QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        return witness.seen == before;
    }
};

// The comment editor's one slot that the pop-up uses.
// The editor's own slot of this name is hidden: the pop-up reaches the
// editor by the slot's name, and the most derived one answers.
// A host with a send button at a place, and the pop-up on it.
struct SendHost
{
    QWidget host;
    QPushButton *button;
    QScopedPointer<SendButtonToolTip> tip;

    SendHost(const QRect &geometry, const QRect &buttonGeometry)
    {
        host.setWindowFlags(Qt::FramelessWindowHint);
        host.setGeometry(geometry);
        button = new QPushButton(QStringLiteral("Send"), &host);
        button->setGeometry(buttonGeometry);
        tip.reset(new SendButtonToolTip(&host, button));
        button->installEventFilter(tip.data());
        host.show();
    }

    ToolTipWidget *popup() const { return tip->popup(); }

    bool request()
    {
        const QPoint at = button->rect().center();
        QHelpEvent event(QEvent::ToolTip, at, button->mapToGlobal(at));
        return QApplication::sendEvent(button, &event);
    }
};

QPoint expectedAbove(const SendHost &s)
{
    const QPoint inButton(s.button->width() - s.popup()->width(), px5 + 1 - s.popup()->height());
    return s.host.mapFromGlobal(s.button->mapToGlobal(inButton));
}

const QColor red(0xbc, 0x30, 0x28);

} // namespace

class TestToolTips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowRequests();
    void rowPlacement_data();
    void rowPlacement();
    void popupPlacement_data();
    void popupPlacement();
    void popupPointerPaths_data();
    void popupPointerPaths();
    void sendKeyChoice_data();
    void sendKeyChoice();
    void noCommentEditor();
};

void TestToolTips::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    setUpInterface();
    QVERIFY(haveScreens(2, "the two-screen display"));
    qApp->setStyleSheet(appStyleSheet);
}

// What each kind of request does to the label and whether it is taken.
void TestToolTips::rowRequests()
{
    ListHost s(QRect(200, 200, 600, 300), 250);
    QVERIFY(QTest::qWaitForWindowExposed(&s.host));
    QLabel *label = s.tip.label();
    QCOMPARE(label->objectName(), QStringLiteral("projectToolTip"));
    QCOMPARE(label->parentWidget(), &s.host);
    QVERIFY(label->isHidden());

    // Empty space below the rows: passed on, the label stays hidden.
    QVERIFY(!s.request(QPoint(20, 200)));
    QVERIFY(label->isHidden());

    QVERIFY(s.request(s.rowCentre(0)));
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("Project Alpha, 3 tasks"));
    keepArtefact(s.host, QStringLiteral("row-tip"));

    // Empty space again: passed on, the label keeps showing.
    QVERIFY(!s.request(QPoint(20, 200)));
    QVERIFY(label->isVisible());

    // A row without text: taken, and the label hides.
    QVERIFY(s.request(s.rowCentre(1)));
    QVERIFY(label->isHidden());

    QVERIFY(s.request(s.rowCentre(2)));
    QCOMPARE(label->text(), QStringLiteral("Project Gamma"));
    leave(s.view->viewport());
    QVERIFY(label->isHidden());
}

void TestToolTips::rowPlacement_data()
{
    QTest::addColumn<QRect>("host");
    QTest::addColumn<int>("listLeft");
    QTest::addColumn<int>("listWidth");
    QTest::addColumn<bool>("right");

    QTest::newRow("room on the right") << QRect(200, 200, 600, 300) << 0 << 250 << true;
    QTest::newRow("host ends") << QRect(200, 200, 600, 300) << 320 << 280 << false;
    // The host reaches onto screen two; the row ends at 1899 on screen one.
    QTest::newRow("right edge of screen one") << QRect(1450, 200, 850, 300) << 250 << 200 << false;
    QTest::newRow("on screen two") << QRect(2100, 300, 600, 300) << 0 << 250 << true;
    QTest::newRow("right edge of screen two") << QRect(2800, 300, 400, 300) << 200 << 190 << false;
}

// Right of the row and centred on it; where the host or the row's screen
// ends, on the left of the row instead.
void TestToolTips::rowPlacement()
{
    QFETCH(QRect, host);
    QFETCH(int, listLeft);
    QFETCH(int, listWidth);
    QFETCH(bool, right);

    ListHost s(host, listWidth, listLeft);
    QVERIFY(QTest::qWaitForWindowExposed(&s.host));
    QVERIFY(s.request(s.rowCentre(0)));
    QLabel *label = s.tip.label();
    const QRect row = s.view->visualRect(s.model.index(0, 0));
    const int y = (row.top() + row.bottom()) / 2 - (label->height() - 1) / 2;
    const QPoint inViewport
        = right ? QPoint(row.right() + px10, y) : QPoint(row.left() - px10 - label->width(), y);
    const QPoint expected = s.host.mapFromGlobal(s.view->viewport()->mapToGlobal(inViewport));
    QCOMPARE(label->pos(), expected);
    const QRect global(s.host.mapToGlobal(label->pos()), label->size());
    QCOMPARE(QGuiApplication::screenAt(global.topLeft()),
             QGuiApplication::screenAt(s.view->viewport()->mapToGlobal(row.center())));
    QCOMPARE(QGuiApplication::screenAt(global.bottomRight()),
             QGuiApplication::screenAt(global.topLeft()));
    QImage picture = s.host.grab().toImage();
    keepArtefact(picture,
                 QStringLiteral("row-%1")
                     .arg(QTest::currentDataTag())
                     .replace(QLatin1Char(' '), QLatin1Char('-')));
    // The style of the application: white on #494949.
    const QPoint probe = label->geometry().topLeft() + QPoint(3, label->height() / 2);
    QVERIFY(near(picture.pixelColor(probe), QColor(0x49, 0x49, 0x49)));
}

void TestToolTips::popupPlacement_data()
{
    QTest::addColumn<QRect>("host");
    QTest::addColumn<QRect>("button");
    QTest::addColumn<bool>("above");

    QTest::newRow("room above") << QRect(300, 300, 500, 400) << QRect(380, 330, 100, 36) << true;
    QTest::newRow("top of the host")
        << QRect(300, 300, 500, 400) << QRect(380, 10, 100, 36) << false;
    QTest::newRow("top of screen two, host above it")
        << QRect(2200, -200, 500, 600) << QRect(380, 210, 100, 36) << false;
    QTest::newRow("on screen two")
        << QRect(2200, 400, 500, 400) << QRect(380, 330, 100, 36) << true;
}

// Right edge on the button's, bottom row px5 below the button's top row;
// where the host or the screen has no room above, below the button.
void TestToolTips::popupPlacement()
{
    QFETCH(QRect, host);
    QFETCH(QRect, button);
    QFETCH(bool, above);

    SendHost s(host, button);
    QVERIFY(QTest::qWaitForWindowExposed(&s.host));
    QVERIFY(s.popup()->isHidden());
    QVERIFY(s.request());
    QVERIFY(s.popup()->isVisible());
    QCOMPARE(s.popup()->objectName(), QStringLiteral("sendButtonToolTip"));
    const QPoint expected = above
        ? expectedAbove(s)
        : s.host.mapFromGlobal(s.button->mapToGlobal(
            QPoint(s.button->width() - s.popup()->width(), s.button->height() - px5 - 1)));
    QCOMPARE(s.popup()->pos(), expected);
    const QRect global(s.host.mapToGlobal(s.popup()->pos()), s.popup()->size());
    const QScreen *screen = QGuiApplication::screenAt(s.button->mapToGlobal(QPoint(0, 0)));
    QVERIFY(screen->geometry().contains(global));
    QVERIFY(s.host.rect().contains(s.popup()->geometry()));
    keepArtefact(s.host,
                 QStringLiteral("send-%1")
                     .arg(QTest::currentDataTag())
                     .replace(QLatin1Char(' '), QLatin1Char('-'))
                     .remove(QLatin1Char(',')));
}

void TestToolTips::popupPointerPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("open");

    // Words: "tip" a tool-tip request on the button; "leave-to-popup",
    // "leave-elsewhere" the pointer leaving the button for there;
    // "leave-popup" the pointer leaving the pop-up.
    QTest::newRow("request opens") << "tip" << true;
    QTest::newRow("up into the pop-up") << "tip leave-to-popup" << true;
    QTest::newRow("elsewhere") << "tip leave-elsewhere" << false;
    QTest::newRow("out of the pop-up") << "tip leave-to-popup leave-popup" << false;
    QTest::newRow("back and again") << "tip leave-to-popup leave-popup tip" << true;
}

void TestToolTips::popupPointerPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, open);

    SendHost s(QRect(300, 300, 500, 400), QRect(380, 330, 100, 36));
    QVERIFY(QTest::qWaitForWindowExposed(&s.host));
    for (const QString &step : path.split(QLatin1Char(' '))) {
        if (step == QLatin1String("tip")) {
            QVERIFY(s.request());
        } else if (step == QLatin1String("leave-popup")) {
            QCursor::setPos(s.button->mapToGlobal(s.button->rect().center()));
            leave(s.popup());
        } else {
            const QPoint to = step == QLatin1String("leave-to-popup")
                ? s.popup()->mapToGlobal(s.popup()->rect().center())
                : s.host.mapToGlobal(QPoint(20, 380));
            QCursor::setPos(to);
            QTRY_COMPARE(QCursor::pos(), to);
            leave(s.button);
        }
    }
    QCOMPARE(s.popup()->isVisible(), open);
}

void TestToolTips::sendKeyChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<bool>("enterRed");
    QTest::addColumn<bool>("ctrlEnterRed");

    QTest::newRow("stored Ctrl+Enter") << "Ctrl+Enter"
                                       << "" << QStringList() << false << true;
    QTest::newRow("stored Enter") << "Enter"
                                  << "" << QStringList() << true << false;
    QTest::newRow("stored other, none red") << "Ctrl+S"
                                            << "" << QStringList() << false << false;
    QTest::newRow("other, Enter picked") << "Ctrl+S"
                                         << "enter" << QStringList {"Enter"} << true << false;
    QTest::newRow("Ctrl+Enter picked") << "Enter"
                                       << "ctrl" << QStringList {"Ctrl+Enter"} << false << true;
    QTest::newRow("active one again")
        << "Enter"
        << "enter enter" << QStringList {"Enter", "Enter"} << true << false;
}

void TestToolTips::sendKeyChoice()
{
    QFETCH(QString, stored);
    QFETCH(QString, clicks);
    QFETCH(QStringList, given);
    QFETCH(bool, enterRed);
    QFETCH(bool, ctrlEnterRed);

    Globals::instance().settings()->setSendCommentKeySequence(QKeySequence(stored));
    BaseEditor editor;
    Globals::instance().setCommentEditor(&editor);
    SendHost s(QRect(300, 300, 500, 400), QRect(380, 330, 100, 36));
    QVERIFY(QTest::qWaitForWindowExposed(&s.host));
    QVERIFY(s.request());
    ClickableLabel *enter = s.tip->enterOption();
    ClickableLabel *ctrlEnter = s.tip->ctrlEnterOption();
    QCOMPARE(enter->text(), QStringLiteral("SEND BY ENTER"));
    QCOMPARE(ctrlEnter->text(), QStringLiteral("SEND BY CTRL+ENTER"));
    QCOMPARE(enter->hoverTextColor(), red);
    for (const QString &click : clicks.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QTest::mouseClick(click == QLatin1String("enter") ? enter : ctrlEnter, Qt::LeftButton);
    // The last choice is the editor's send key, and the stored one.
    const QKeySequence expected(given.isEmpty() ? stored : given.last());
    QCOMPARE(editor.input()->sendKeys(), expected);
    QCOMPARE(Globals::instance().settings()->sendCommentKeySequence(), expected);
    QCOMPARE(enter->textColor(), enterRed ? red : QColor(Qt::black));
    QCOMPARE(ctrlEnter->textColor(), ctrlEnterRed ? red : QColor(Qt::black));
    // A choice leaves the pop-up open.
    QVERIFY(s.popup()->isVisible());
    if (QTest::currentDataTag() == QByteArray("other, Enter picked"))
        keepArtefact(*s.popup(), QStringLiteral("send-choices"));
    Globals::instance().setCommentEditor(nullptr);
}

// No editor in the hub yet: the choice is logged and nothing changes.
void TestToolTips::noCommentEditor()
{
    Globals::instance().settings()->setSendCommentKeySequence(QKeySequence("Ctrl+Enter"));
    Globals::instance().setCommentEditor(nullptr);
    SendHost s(QRect(300, 300, 500, 400), QRect(380, 330, 100, 36));
    QVERIFY(QTest::qWaitForWindowExposed(&s.host));
    LogCapture log;
    s.tip->onSendByEnterClicked();
    QVERIFY(log.contains(QStringLiteral("SendButtonToolTip: no comment editor")));
    QCOMPARE(s.tip->currentSequence(), QKeySequence("Ctrl+Enter"));
    QCOMPARE(s.tip->ctrlEnterOption()->textColor(), red);
    QCOMPARE(s.tip->enterOption()->textColor(), QColor(Qt::black));
}

int main(int argc, char **argv)
{
    useDualDisplay();
    QApplication app(argc, argv);
    TestToolTips test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tooltips.moc"
