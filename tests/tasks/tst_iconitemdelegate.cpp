#include "../widgets/widgetfixtures.h"

#include "tasks/iconitemdelegate.h"
#include "tasks/projectsmodel.h"
#include "widgets/formmetrics.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using WidgetFixtures::near;

namespace {

const QColor kBadge(0xc4, 0x45, 0x12);
const QColor kInitials(0xed, 0x87, 0x4f);
const QColor kDisc(0xec, 0xec, 0xec);

} // namespace

class TestIconItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void sameSizeForEveryRow();
    void hoverSignal();
};

void TestIconItemDelegate::initTestCase()
{
    WidgetFixtures::setUpInterface();
}

void TestIconItemDelegate::rows_data()
{
    QTest::addColumn<QVariant>("unread");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("badge");
    QTest::addColumn<bool>("disc");

    const int selected = QStyle::State_Selected;
    const int hovered = QStyle::State_MouseOver;
    QTest::newRow("initials, no badge") << QVariant(0) << false << 0 << false << false;
    QTest::newRow("logo with badge") << QVariant(4) << true << 0 << true << false;
    QTest::newRow("count that is no number") << QVariant("many") << false << 0 << false << false;
    QTest::newRow("selected") << QVariant(1) << false << selected << true << true;
    QTest::newRow("selected and hovered")
        << QVariant(0) << false << (selected | hovered) << false << true;
}

void TestIconItemDelegate::rows()
{
    QFETCH(QVariant, unread);
    QFETCH(bool, logo);
    QFETCH(int, state);
    QFETCH(bool, badge);
    QFETCH(bool, disc);

    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Website"));
    item->setData(unread, ProjectsModel::UnreadCountRole);
    if (logo) {
        QPixmap green(64, 64);
        green.fill(Qt::darkGreen);
        item->setData(green, Qt::DecorationRole);
    }
    model.appendRow(item);

    IconItemDelegate delegate;
    QStyleOptionViewItem option;
    const QSize size = delegate.sizeHint(option, model.index(0, 0));
    option.rect = QRect(QPoint(0, 0), QSize(projectsPaneWidth(), size.height()));
    option.state = QStyle::State(state);
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    WidgetFixtures::keepArtefact(image, QString::fromLatin1(QTest::currentDataTag()));

    const int cell = projectCellSize();
    const QRectF cellRect((projectsPaneWidth() - cell) / 2.0,
                          (option.rect.top() + option.rect.bottom()) / 2 - cell / 2, cell, cell);
    const QPoint centre = cellRect.center().toPoint();
    QVERIFY(near(image.pixelColor(centre + QPoint(0, projectIconSize() / 3)),
                 logo ? QColor(Qt::darkGreen) : kInitials, 12));
    // The disc shows between the logo and the cell's edge.
    const QPoint ring(centre.x(), int(cellRect.top()) + (cell - projectIconSize()) / 4);
    QCOMPARE(near(image.pixelColor(ring), kDisc, 3), disc);
    // The badge at the bottom right of the cell.
    const int side = projectIconSize() * 55 / 100;
    const QPoint badgeAt(qRound(cellRect.right()) - scaledPx(3) - side / 4,
                         qRound(cellRect.bottom()) - scaledPx(3) - side / 2);
    QCOMPARE(near(image.pixelColor(badgeAt), kBadge, 8), badge);
}

void TestIconItemDelegate::sameSizeForEveryRow()
{
    IconItemDelegate delegate;
    QStandardItemModel model(2, 1);
    QStyleOptionViewItem narrow;
    narrow.rect = QRect(0, 0, 10, 10);
    QStyleOptionViewItem wide;
    wide.rect = QRect(0, 0, 900, 300);
    const QSize expected(projectCellSize(), projectCellSize() + scaledPx(2));
    QCOMPARE(delegate.sizeHint(narrow, model.index(0, 0)), expected);
    QCOMPARE(delegate.sizeHint(wide, model.index(1, 0)), expected);
}

void TestIconItemDelegate::hoverSignal()
{
    IconItemDelegate delegate;
    QStandardItemModel model(3, 1);
    QSignalSpy hover(&delegate, &IconItemDelegate::hoverChanged);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 60, 60);
    auto send = [&](QEvent::Type type, const QPoint &at, int row) {
        QMouseEvent event(type, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        option.rect.moveTop(row * 60);
        delegate.editorEvent(&event, &model, option, model.index(row, 0));
    };
    send(QEvent::MouseMove, QPoint(10, 10), 0);
    send(QEvent::MouseMove, QPoint(10, 70), 1); // straight into the next row
    send(QEvent::MouseButtonPress, QPoint(10, 75), 1);
    QCOMPARE(hover.count(), 1);
    send(QEvent::MouseMove, QPoint(10, 500), 2); // outside the row it was given
    QCOMPARE(hover.count(), 2);
    QCOMPARE(hover.at(1).at(0).toBool(), false);
    send(QEvent::MouseButtonRelease, QPoint(10, 130), 2);
    QCOMPARE(hover.count(), 2);
}

QTEST_MAIN(TestIconItemDelegate)
#include "tst_iconitemdelegate.moc"
