#include "../widgets/widgetfixtures.h"
#include "taskfixture.h"

#include "core/globals.h"
#include "entities/entitycollection.h"
#include "logcapture.h"
#include "tasks/hintwidget.h"
#include "tasks/hoveringlistview.h"
#include "tasks/ticketcard.h"
#include "tasks/ticketcardtext.h"
#include "tasks/ticketcardwidgets.h"
#include "tasks/ticketitemdelegate.h"
#include "widgets/formmetrics.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using WidgetFixtures::near;

namespace {

const QColor kOutline(0xce, 0xce, 0xce);
const QColor kHover(0xec, 0xec, 0xec);
const QColor kBlue(0x34, 0x76, 0xd4);
const QColor kAccent(0xc4, 0x45, 0x12);
const QColor kGreyStar(0xc8, 0xc9, 0xc9);
const QColor kSearch(0xfe, 0xff, 0xb2);

int countColor(const QImage &image, const QRect &area, const QColor &color, int tolerance = 3)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += near(image.pixelColor(x, y), color, tolerance) ? 1 : 0;
    return count;
}

// The rightmost dark pixel in a band of the image.
int inkRight(const QImage &image, const QRect &band)
{
    int right = -1;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (image.pixelColor(x, y).lightness() < 230)
                right = std::max(right, x);
    return right;
}

} // namespace

class TestTicketItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hostAndPagerSizes_data();
    void hostAndPagerSizes();
    void hintRow();
    void taskRowHeights();
    void cardLook();
    void hoverAndCurrent();
    void searchHighlight();
    void markupShownLiterally();
    void bidiControlsDoNotReorder_data();
    void bidiControlsDoNotReorder();
    void longNameEndsInEllipsis_data();
    void longNameEndsInEllipsis();
    void formatDescription_data();
    void formatDescription();
    void zeroWidthDescription();
    void missingTicket();
    void cachesFollowTheModel();
    void runningTime_data();
    void runningTime();
    void cachesBounded();

private:
    QImage grab();
    QRect cardRect(int task) const;

    HoveringListView *m_view = nullptr;
    TicketItemDelegate *m_delegate = nullptr;
    TaskFixture *m_model = nullptr;
};

void TestTicketItemDelegate::initTestCase()
{
    WidgetFixtures::setUpInterface();
}

void TestTicketItemDelegate::init()
{
    m_view = new HoveringListView;
    m_view->setStyleSheet(QStringLiteral("QListView { background: white; border: none; }"));
    m_delegate = new TicketItemDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_model = new TaskFixture(m_view);
    m_view->resize(TicketCard::imageWidth() + 40, 900);
}

void TestTicketItemDelegate::cleanup()
{
    delete m_view;
    Globals::instance().tickets()->setCurrentId(-1);
    Globals::instance().setControlBar(nullptr);
}

QImage TestTicketItemDelegate::grab()
{
    if (!m_view->model())
        m_view->setModel(m_model);
    m_view->show();
    m_view->doItemsLayout();
    return m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QRect TestTicketItemDelegate::cardRect(int task) const
{
    const QRect row = m_view->visualRect(m_model->index(m_model->taskRow(task), 0));
    const QRect column((row.left() + row.right()) / 2 - (columnWidth() - 1) / 2, row.top(),
                       columnWidth(), row.height());
    return m_delegate->splitCard(column).card;
}

void TestTicketItemDelegate::hostAndPagerSizes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("pageState");
    QTest::addColumn<bool>("withWidgets");
    QTest::addColumn<int>("height");

    QTest::newRow("creator row without a creator") << 0 << 1 << false << scaledPx(250);
    QTest::newRow("control bar row without a bar") << 2 << 1 << false << 0;
    QTest::newRow("control bar row") << 2 << 1 << true << 77;
    QTest::newRow("hint row without a hint") << 1 << 1 << false << 0;
    QTest::newRow("pager, single page") << 4 << int(TicketsModel::SinglePage) << false << 0;
    QTest::newRow("pager, first page")
        << 4 << int(TicketsModel::FirstPage) << false << scaledPx(100);
}

void TestTicketItemDelegate::hostAndPagerSizes()
{
    QFETCH(int, row);
    QFETCH(int, pageState);
    QFETCH(bool, withWidgets);
    QFETCH(int, height);

    QWidget bar;
    bar.resize(300, 77);
    if (withWidgets)
        Globals::instance().setControlBar(&bar);
    m_model->load(QJsonArray {task(301)}, QString(), pageState);
    const QSize size = m_delegate->sizeHint(QStyleOptionViewItem(), m_model->index(row, 0));
    QCOMPARE(size, QSize(columnWidth(), height));
}

// The hint bubble's row is as high as the bubble once it has chosen its tip,
// and the bubble moves onto the row; with hints off the row has no height.
void TestTicketItemDelegate::hintRow()
{
    HintWidget hint(m_view->viewport());
    Globals::instance().setHintWidget(&hint);
    m_model->load(QJsonArray {task(301)});
    const QModelIndex row = m_model->index(1, 0);

    const QSize shown = m_delegate->sizeHint(QStyleOptionViewItem(), row);
    QVERIFY(!hint.findChild<QLabel *>(QStringLiteral("hint"))->text().isEmpty());
    QVERIFY(hint.height() > 0);
    QCOMPARE(shown, QSize(columnWidth(), hint.height()));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 40, m_view->viewport()->width(), shown.height());
    QImage canvas(option.rect.size() + QSize(0, 40), QImage::Format_ARGB32);
    QPainter painter(&canvas);
    m_delegate->paint(&painter, option, row);
    QCOMPARE(hint.y(), 40);

    hint.setHintEnabled(false);
    QCOMPARE(m_delegate->sizeHint(QStyleOptionViewItem(), row).height(), 0);
    Globals::instance().setHintWidget(nullptr);
}

void TestTicketItemDelegate::taskRowHeights()
{
    const QString six = QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix");
    m_model->load(QJsonArray {
        task(301, {{"description", "one line"}}),
        task(302, {{"description", "one\ntwo\nthree\nfour"}}),
        task(303, {{"description", six}}),
        task(304,
             {{"description", "one line"}, {"thumb", QJsonObject {{"url", "https://x/t.png"}}}}),
    });
    auto height = [this](int i) {
        return m_delegate->sizeHint(QStyleOptionViewItem(), m_model->index(m_model->taskRow(i), 0))
            .height();
    };
    const TicketCard &card = m_delegate->card();
    const int frame = 2 * scaledPx(8) + 4 * scaledPx(15) + 2 * card.oneLineHeight();
    QVERIFY(height(0) < height(1));
    // Four lines at most: six lines are as high as four, as is a thumbnail.
    QCOMPARE(height(1), frame + card.fourLineHeight());
    QCOMPARE(height(2), height(1));
    QCOMPARE(height(3), height(1));
    // The size question renders the plain card ahead of the first paint.
    QCOMPARE(m_delegate->cachedImageCount(), 4);
}

void TestTicketItemDelegate::cardLook()
{
    m_model->load(QJsonArray {
        task(301,
             {{"id_assigned_user", 101},
              {"assignee_name", "Ada"},
              {"unread_events", 3},
              {"is_starred", true},
              {"spent_time", 3725},
              {"is_bug", true}}),
        task(302, {{"id_assigned_user", -1}}),
    });
    const QImage image = grab();
    WidgetFixtures::keepArtefact(image, QStringLiteral("card-look"));
    const QRect first = cardRect(0);
    const QRect second = cardRect(1);
    const int middle = first.center().y();

    // Outline just outside the fill, white inside.
    QVERIFY(!near(image.pixelColor(first.left() - 1, middle), Qt::white, 8));
    QVERIFY(image.pixelColor(first.left() - 1, middle).lightness() > kOutline.lightness() - 10);
    QVERIFY(near(image.pixelColor(first.center().x(), first.bottom() - 3), Qt::white));
    // The assignee stripe only on the assigned task.
    const QPoint stripe(first.left() + scaledPx(4) + scaledPx(3) / 2, middle);
    QVERIFY(near(image.pixelColor(stripe), kBlue, 6));
    QVERIFY(near(image.pixelColor(stripe.x(), second.center().y()), Qt::white));
    // The unread badge in the top left corner.
    QVERIFY(countColor(image, QRect(first.topLeft(), QSize(scaledPx(24), scaledPx(18))), kAccent)
            > scaledPx(24) * scaledPx(18) / 2);
    // The star in the margin: orange for the starred task, grey otherwise.
    const QSize starBox(scaledPx(20), scaledPx(20));
    const QRect firstStar(QPoint(first.right() + scaledPx(10), first.top() + scaledPx(3)), starBox);
    const QRect secondStar(QPoint(second.right() + scaledPx(10), second.top() + scaledPx(3)),
                           starBox);
    QVERIFY(countColor(image, firstStar, kAccent, 8) > 20);
    QCOMPARE(countColor(image, firstStar, kGreyStar, 8), 0);
    QVERIFY(countColor(image, secondStar, kGreyStar, 8) > 20);
    // The bug marker at the top right.
    QVERIFY(countColor(image, QRect(first.right() - scaledPx(30), first.top(), scaledPx(30), 20),
                       kAccent)
            > 50);
    // The spent time and the assignee in blue in the footer.
    QVERIFY(countColor(image,
                       QRect(first.center().x(), first.bottom() - scaledPx(40), first.width() / 2,
                             scaledPx(40)),
                       kBlue, 40)
            > 20);
}

void TestTicketItemDelegate::hoverAndCurrent()
{
    m_model->load(QJsonArray {task(301), task(302), task(303)});
    Globals::instance().tickets()->setCurrentId(303);
    QImage image = grab();
    const QColor highlight = m_view->palette().color(QPalette::Highlight);
    auto fill = [this, &image](int i) {
        const QRect card = cardRect(i);
        return image.pixelColor(card.center().x() + card.width() / 4, card.bottom() - 3);
    };
    QVERIFY(near(fill(0), Qt::white));
    QVERIFY(near(fill(2), highlight));

    // The pointer over the first card's upper part.
    QSignalSpy hover(m_delegate, &TicketItemDelegate::hoverChanged);
    const QPoint at(cardRect(0).center().x(), cardRect(0).top() + 10);
    QMouseEvent move(QEvent::MouseMove, at, m_view->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_view->viewport(), &move);
    QCOMPARE(hover.count(), 1);
    QCOMPARE(hover.at(0).at(0).toBool(), true);
    image = grab();
    WidgetFixtures::keepArtefact(image, QStringLiteral("hover-and-current"));
    QVERIFY(near(fill(0), kHover));
    QVERIFY(near(image.pixelColor(cardRect(0).center().x(), cardRect(0).top() + 3), kHover));
    QVERIFY(near(fill(1), Qt::white));
    // The current task keeps its colour under the pointer.
    const QPoint third(cardRect(2).center().x(), cardRect(2).top() + 10);
    QMouseEvent moveThird(QEvent::MouseMove, third, m_view->viewport()->mapToGlobal(third),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_view->viewport(), &moveThird);
    image = grab();
    QVERIFY(near(fill(2), highlight));
    QVERIFY(near(fill(0), Qt::white));
    // Selection and the option's own hover do not change a card.
    m_view->setCurrentIndex(m_model->index(m_model->taskRow(1), 0));
    image = grab();
    QVERIFY(near(fill(1), Qt::white));
}

void TestTicketItemDelegate::searchHighlight()
{
    m_model->load(QJsonArray {task(
                      301, {{"name", "Contact form"}, {"description", "Write the contact page"}})},
                  QStringLiteral("contact"));
    const QImage image = grab();
    WidgetFixtures::keepArtefact(image, QStringLiteral("search-highlight"));
    const QRect card = cardRect(0);
    const int title = countColor(image,
                                 QRect(card.left(), card.top(), card.width(),
                                       scaledPx(15) + m_delegate->card().oneLineHeight()),
                                 kSearch, 2);
    QVERIFY(title > 50);
    QVERIFY(countColor(image, card, kSearch, 2) > title);
}

void TestTicketItemDelegate::bidiControlsDoNotReorder_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("task name") << "name";
    QTest::newRow("author") << "author_name";
    QTest::newRow("assignee") << "assignee_name";
}

// A name from the service with a right-to-left override ("gnp.exe" that
// shows as "exe.png") reads on the card as it is written: its card is the
// card of the name without the control, pixel for pixel, and not the card of
// the name that the override shows.
void TestTicketItemDelegate::bidiControlsDoNotReorder()
{
    QFETCH(QString, field);
    const auto card = [&](const QString &name) {
        m_model->load(QJsonArray {task(301, {{field, name}, {"id_assigned_user", 5}})});
        const QImage image = grab();
        return image.copy(cardRect(0));
    };
    const QImage overridden = card(QString(QChar(0x202e)) + QStringLiteral("gnp.exe"));
    const QImage written = card(QStringLiteral("gnp.exe"));
    const QImage shown = card(QStringLiteral("exe.png"));
    const QString name
        = QStringLiteral("bidi-") + QString(QTest::currentDataTag()).replace(' ', '-');
    WidgetFixtures::keepArtefact(overridden, name);
    QVERIFY(written != shown);
    QCOMPARE(overridden, written);
}

void TestTicketItemDelegate::markupShownLiterally()
{
    // Tag, name, author and assignee come from other users: their markup
    // is text.
    const QString markup = QStringLiteral("<b>x</b>");
    m_model->load(QJsonArray {
        task(301,
             {{"tag1", markup},
              {"name", ""},
              {"author_name", markup},
              {"assignee_name", markup},
              {"id_assigned_user", 5}}),
        task(302,
             {{"tag1", "X"},
              {"name", ""},
              {"author_name", "x"},
              {"assignee_name", "x"},
              {"id_assigned_user", 5}}),
    });
    const QImage image = grab();
    WidgetFixtures::keepArtefact(image, QStringLiteral("markup-literal"));
    const int em = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("<b></b>"));
    for (int part : {0, 1}) {
        const QRect first = cardRect(0);
        const QRect second = cardRect(1);
        const int top = part == 0 ? scaledPx(10) : first.height() - scaledPx(40);
        const QRect band1(first.left() + scaledPx(20), first.top() + top, first.width() / 2, 20);
        const QRect band2(second.left() + scaledPx(20), second.top() + top, second.width() / 2, 20);
        QVERIFY2(inkRight(image, band1) - inkRight(image, band2) > em / 2,
                 qPrintable(QStringLiteral("part %1").arg(part)));
    }
}

void TestTicketItemDelegate::longNameEndsInEllipsis_data()
{
    const QString longName = QStringLiteral(
        "A very long task title that goes on and on to see whether the card elides or wraps it "
        "properly instead of cutting it somewhere in the middle of a word");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short name") << QStringLiteral("Landing page") << QString() << false;
    QTest::newRow("long name") << longName << QString() << true;
    QTest::newRow("long name, word search") << longName << QStringLiteral("title") << true;
}

// The title line shows as much of a long name as fits, ending in an
// ellipsis, instead of cutting it off at the line's end.
void TestTicketItemDelegate::longNameEndsInEllipsis()
{
    QFETCH(QString, name);
    QFETCH(QString, search);
    QFETCH(bool, cut);
    Ticket ticket;
    ticket.fromJson(task(301, {{"name", name}, {"priority_weight", 25}}));
    const TicketCard card;
    const TicketCardWidgets widgets(ticket, search, card.fourLineHeight(), card.timeTextWidth(),
                                    1.0, card.rowHeight(ticket, search) - 2 * scaledPx(8));
    const QLabel *label = widgets.nameLabel();
    QVERIFY(label);
    QVERIFY2(
        label->sizeHint().width() <= label->width(),
        qPrintable(QStringLiteral("%1 > %2").arg(label->sizeHint().width()).arg(label->width())));
    QCOMPARE(label->text().endsWith(QStringLiteral("\u2026</b>")), cut);
    if (!search.isEmpty())
        QVERIFY(label->text().contains(kSearch.name(QColor::HexArgb)));

    if (search.isEmpty()) {
        m_model->load(QJsonArray {task(301, {{"name", name}, {"priority_weight", 25}})});
        WidgetFixtures::keepArtefact(grab(), QStringLiteral("name-%1").arg(cut ? "long" : "short"));
    }
}

void TestTicketItemDelegate::formatDescription_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("breaks");
    QTest::addColumn<QStringList>("contains");

    const QString six = QStringLiteral("1\n2\r\n3\r4\n5\n6");
    QTest::newRow("six lines, no search") << six << QString() << 3 << QStringList {"4"};
    QTest::newRow("a number counts as no search")
        << six << QStringLiteral(" 42 ") << 3 << QStringList();
    QTest::newRow("words join the lines")
        << QStringLiteral("one\ntwo three") << QStringLiteral("two") << 0
        << QStringList {"one <span", "feffb2\">two</span> three"};
    QTest::newRow("markup is escaped") << QStringLiteral("<b>x</b> & y") << QString() << 0
                                       << QStringList {"&lt;b&gt;x&lt;/b&gt; &amp; y"};
}

void TestTicketItemDelegate::formatDescription()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(int, breaks);
    QFETCH(QStringList, contains);

    const QString html = TicketCardText::formatDescription(text, search, -1);
    QCOMPARE(html.count(QStringLiteral("<br>")), breaks);
    QVERIFY(html.startsWith(QStringLiteral("<html><head/><body>\n")));
    QVERIFY(html.contains(QStringLiteral("<p style=\"line-height:1.1\"><span>")));
    for (const QString &part : contains)
        QVERIFY2(html.contains(part, Qt::CaseInsensitive), qPrintable(html));
    QVERIFY(!html.contains(QLatin1Char('5')));
}

void TestTicketItemDelegate::zeroWidthDescription()
{
    // An advance of 0: no budget, no division.
    const QString invisible(3, QChar(0x200b));
    m_model->load(QJsonArray {task(301, {{"description", invisible}})}, QStringLiteral("word"));
    const QImage image = grab();
    QVERIFY(near(image.pixelColor(cardRect(0).center().x(), cardRect(0).bottom() - 3), Qt::white));
}

void TestTicketItemDelegate::missingTicket()
{
    m_model->load(QJsonArray {task(301)});
    m_model->item(3)->setData(QVariant(), TicketsModel::TicketRole);
    LogCapture log;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 900, 100);
    const QSize size = m_delegate->sizeHint(option, m_model->index(3, 0));
    QCOMPARE(size.height(),
             2 * scaledPx(8) + 3 * scaledPx(15) + 2 * m_delegate->card().oneLineHeight());
    QVERIFY(log.contains(
        QStringLiteral("TicketItemDelegate::getThumbAndDescriptionRowHeight ticket == nullptr")));
    QImage target(900, 100, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    m_delegate->paint(&painter, option, m_model->index(3, 0));
    painter.end();
    QVERIFY(log.contains(QStringLiteral("TicketItemDelegate::paint ticket == nullptr")));
    QCOMPARE(PaintFixtures::inkBox(target), QRect());
    QCOMPARE(m_delegate->cachedImageCount(), 0);
}

void TestTicketItemDelegate::cachesFollowTheModel()
{
    QJsonArray tasks;
    for (int i = 0; i < 6; ++i)
        tasks.append(task(301 + i));
    m_model->load(tasks);
    grab();
    QCOMPARE(m_delegate->cachedImageCount(), 6);
    // A change the card does not show keeps the row; one it shows drops
    // that row only.
    QStandardItem *third = m_model->item(m_model->taskRow(2));
    third->setData(QStringLiteral("x"), Qt::ToolTipRole);
    QCOMPARE(m_delegate->cachedImageCount(), 6);
    m_model->ticket(2)->setUnreadEvents(2);
    m_model->ticketChanged(2);
    QCOMPARE(m_delegate->cachedImageCount(), 5);
    // Another page in the same rows: nothing of the old one stays.
    QJsonArray next;
    for (int i = 0; i < 6; ++i)
        next.append(task(401 + i, {{"is_starred", true}}));
    m_model->load(next);
    QCOMPARE(m_delegate->cachedImageCount(), 0);
    const QImage image = grab();
    const QRect first = cardRect(0);
    QVERIFY(countColor(image,
                       QRect(QPoint(first.right() + scaledPx(10), first.top()),
                             QSize(scaledPx(20), scaledPx(25))),
                       kAccent, 8)
            > 20);
}

void TestTicketItemDelegate::runningTime_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("repainted");

    QTest::newRow("a second more") << 3725 << 3726 << 0 << "time";
    QTest::newRow("the same seconds again") << 3725 << 3725 << 0 << "nothing";
    QTest::newRow("the first second") << 0 << 1 << 0 << "row";
    QTest::newRow("a hundred hours: wider text") << 359999 << 360000 << 0 << "row";
    QTest::newRow("seconds and unread count") << 3725 << 3726 << 2 << "row";
    QTest::newRow("a second more, the list hidden") << 3725 << 3726 << 0 << "hidden";
}

// A running timer writes the task's seconds every second: the cached card
// gets the new time drawn in, and only the time's rectangle is repainted,
// unless more than the time text changed. A hidden list draws nothing
// until it shows again. Either way the list then looks as if the card had
// been rendered anew.
void TestTicketItemDelegate::runningTime()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, unread);
    QFETCH(QString, repainted);

    auto fields = [](int seconds, int unreadEvents) {
        return QJsonObject {{"spent_time", seconds},
                            {"unread_events", unreadEvents},
                            {"id_assigned_user", 101},
                            {"assignee_name", "Ada"}};
    };
    m_model->load(QJsonArray {task(301), task(302, fields(before, 0)), task(303)});
    grab();
    QApplication::processEvents();
    WidgetFixtures::PaintSpy spy {m_view->viewport()};
    const int redraws = m_delegate->timeRedrawCount();
    if (repainted == QLatin1String("hidden"))
        m_view->hide();
    Ticket *ticket = m_model->ticket(1);
    ticket->setSpentTime(after);
    ticket->setUnreadEvents(unread);
    m_model->ticketChanged(1);
    const QRect card = cardRect(1);
    // Wait for the repaint itself (a loaded machine may take a while); that
    // nothing is repainted can only be seen by waiting a little.
    if (repainted == QLatin1String("nothing"))
        QTest::qWait(50);
    else if (repainted == QLatin1String("hidden"))
        QApplication::processEvents();
    else if (repainted == QLatin1String("time"))
        QTRY_VERIFY(!spy.painted().isEmpty());
    else
        QTRY_VERIFY(spy.painted().boundingRect().contains(card));
    const QRegion painted = spy.painted();
    if (repainted == QLatin1String("nothing")) {
        QVERIFY(painted.isEmpty());
    } else if (repainted == QLatin1String("hidden")) {
        QVERIFY(painted.isEmpty());
        QCOMPARE(m_delegate->timeRedrawCount(), redraws);
    } else if (repainted == QLatin1String("time")) {
        const QRect area = painted.boundingRect();
        QVERIFY2(card.contains(area) && area.top() > card.center().y()
                     && area.width() <= m_delegate->card().timeTextWidth() + 4,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(area.x())
                                .arg(area.y())
                                .arg(area.width())
                                .arg(area.height())));
        QCOMPARE(m_delegate->cachedImageCount(), 3);
    } else {
        QVERIFY(painted.boundingRect().contains(card));
    }

    const QImage patched = grab();
    const QString tag
        = QString::fromLatin1(QTest::currentDataTag())
              .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    WidgetFixtures::keepArtefact(patched, QStringLiteral("running-time-") + tag);
    HoveringListView fresh;
    fresh.setStyleSheet(m_view->styleSheet());
    fresh.setItemDelegate(new TicketItemDelegate(&fresh));
    TaskFixture model;
    model.load(QJsonArray {task(301), task(302, fields(after, unread)), task(303)});
    fresh.setModel(&model);
    fresh.resize(m_view->size());
    fresh.show();
    fresh.doItemsLayout();
    const QImage rendered
        = fresh.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(patched, rendered);
}

void TestTicketItemDelegate::cachesBounded()
{
    // A page painted at device pixel ratio 2, again and again in other
    // states: the caches stay inside their budget.
    QJsonArray tasks;
    for (int i = 0; i < 40; ++i)
        tasks.append(task(301 + i, {{"description", "two\nlines"}}));
    m_model->load(tasks);
    m_view->setModel(m_model);
    m_view->doItemsLayout();
    QImage target(TicketCard::imageWidth() * 2, 400, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    QPainter painter(&target);
    for (int i = 0; i < 40; ++i) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, TicketCard::imageWidth(), 180);
        option.palette = m_view->palette();
        m_delegate->paint(&painter, option, m_model->index(m_model->taskRow(i), 0));
    }
    painter.end();
    QVERIFY(m_delegate->cachedImageBytes() <= 2 * qint64(TicketItemDelegate::CacheBudgetBytes));
    QVERIFY(m_delegate->cachedImageCount() < 80);
    QVERIFY(m_delegate->cachedImageCount() > 0);
}

QTEST_MAIN(TestTicketItemDelegate)
#include "tst_ticketitemdelegate.moc"
