#include "../widgets/widgetfixtures.h"

#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "fakeservice.h"
#include "pickers/calendarwidget.h"
#include "pickers/comboboxassignmodel.h"
#include "pickers/digitlabel.h"
#include "pickers/dropbase.h"
#include "pickers/messagewindow.h"
#include "pickers/pickerlistviews.h"
#include "pickers/propertylabel.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

using namespace WidgetFixtures;

namespace {

bool sameImage(const QPixmap &a, const QPixmap &b)
{
    return a.toImage().convertToFormat(QImage::Format_ARGB32)
        == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

bool hasColour(const QPixmap &pixmap, const QColor &colour)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (same(image.pixelColor(x, y), colour, 4))
                return true;
    return false;
}

} // namespace

class TestPickerModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void assigneeRows();
    void uncachedUserIsEmptyUntilItArrives();
    void settingTheSameUsersResets();
    void watchersRows_data();
    void watchersRows();
    void priorityRows();
    void contactSheet();

private:
    // Waits until the cache holds every id, loaded.
    bool cache(const QList<int> &ids);

    FakeService service;
};

void TestPickerModels::initTestCase()
{
    setUpInterface(15);
    QVERIFY2(service.open(), qPrintable(service.errorString()));
    QVERIFY(Service::setApiBaseUrl(service.baseUrl()));
    Globals::instance().options()->accessToken() = service.data().value("accessToken").toString();
}

bool TestPickerModels::cache(const QList<int> &ids)
{
    UsersCache *users = Globals::instance().usersCache();
    for (int id : ids)
        users->user(id);
    return QTest::qWaitFor(
        [&] {
            for (int id : ids) {
                const User *user = users->contains(id) ? users->user(id) : nullptr;
                if (!user || user->name().isEmpty())
                    return false;
            }
            return true;
        },
        10000);
}

void TestPickerModels::assigneeRows()
{
    QVERIFY(cache({101, 102}));
    ComboBoxAssignModel model;
    model.setIconSize(24);
    model.setUsers({0, 101});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0).data().toString(), QString("Nobody"));
    const QPixmap nobody = model.index(0).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(nobody.size(), QSize(24, 24));
    QVERIFY(
        sameImage(nobody, PixmapUtils::svgPixmap(":/assets/images/nobody.svg", QSize(24, 24), 2)));
    QCOMPARE(model.index(1).data().toString(), QString("Ada Example"));
    // No avatar: her initials on the red disc.
    const QPixmap initials = model.index(1).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(initials.size(), QSize(24, 24));
    QVERIFY(hasColour(initials, QColor(0xb2, 0x22, 0x22)));
    QVERIFY(model.index(1).data(Qt::FontRole).canConvert<QFont>());
    QVERIFY(!model.index(1).data(Qt::ToolTipRole).isValid());
    QVERIFY(!model.index(2).data().isValid());
    QVERIFY(!model.index(-1).data().isValid());
}

void TestPickerModels::uncachedUserIsEmptyUntilItArrives()
{
    UsersCache *users = Globals::instance().usersCache();
    QVERIFY(!users->contains(901));
    ComboBoxAssignModel model;
    model.setIconSize(24);
    model.setUsers({901});
    QSignalSpy changed(users, &UsersCache::cacheChanged);
    for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::FontRole)})
        QVERIFY(!model.index(0).data(role).isValid());
    QVERIFY(changed.wait(10000));
    QCOMPARE(model.index(0).data().toString(), QString("Cleo Outside"));
    QVERIFY(!model.index(0).data(Qt::DecorationRole).value<QPixmap>().isNull());
}

void TestPickerModels::settingTheSameUsersResets()
{
    ComboBoxAssignModel model;
    model.setUsers({0, 101});
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setUsers(model.users());
    QCOMPARE(reset.count(), 1);
    model.setIconSize(30);
    QCOMPARE(reset.count(), 1);
}

void TestPickerModels::watchersRows_data()
{
    QTest::addColumn<QList<int>>("exclude");
    QTest::addColumn<QString>("ticks"); // per user row: "x" ticked, "o" empty
    QTest::newRow("user 102 does not watch") << QList<int>({102}) << "xo";
    QTest::newRow("everybody watches") << QList<int>() << "xx";
    QTest::newRow("nobody watches") << QList<int>({101, 102}) << "oo";
}

void TestPickerModels::watchersRows()
{
    QFETCH(QList<int>, exclude);
    QFETCH(QString, ticks);
    QVERIFY(cache({101, 102}));
    ComboBoxWatchersModel model;
    model.setIconSize(20);
    model.setUsers({0, 101, 102});
    model.setExcludeUsers(exclude);
    const QModelIndex header = model.index(0);
    QCOMPARE(header.data().toString(), QString("Watchers"));
    QVERIFY(header.data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(!header.data(Qt::DecorationRole).isValid());
    QCOMPARE(header.data(ComboBoxWatchersModel::HeaderRole).toBool(), true);
    const QPixmap ticked = QPixmap(":/assets/images/FontelloCheckSelected.png")
                               .scaledToHeight(20, Qt::SmoothTransformation);
    const QPixmap empty = QPixmap(":/assets/images/FontelloCheckEmpty.png")
                              .scaledToHeight(20, Qt::SmoothTransformation);
    QVERIFY(!ticked.isNull() && !empty.isNull());
    for (int row = 1; row <= 2; ++row) {
        const QModelIndex index = model.index(row);
        QCOMPARE(index.data().toString(), QString(row == 1 ? "Ada Example" : "Bob Sample"));
        const QPixmap box = index.data(Qt::DecorationRole).value<QPixmap>();
        QVERIFY(sameImage(box, ticks.at(row - 1) == 'x' ? ticked : empty));
        QVERIFY(!index.data(ComboBoxWatchersModel::HeaderRole).isValid());
    }
    QSignalSpy added(&model, &ComboBoxWatchersModel::usersAdd);
    QSignalSpy deleted(&model, &ComboBoxWatchersModel::usersDel);
    model.toggleUser(1);
    model.toggleUser(2);
    QCOMPARE(added.count() + deleted.count(), 2);
    QCOMPARE(exclude.contains(101) ? deleted.first().first().toInt()
                                   : added.first().first().toInt(),
             101);
    // Only signals: the lists stay until the owner confirms.
    QCOMPARE(model.excludeUsers(), exclude);
    QCOMPARE(model.users(), QList<int>({0, 101, 102}));
}

void TestPickerModels::priorityRows()
{
    ComboBoxTicketProperty model;
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(model.index(0).data().toString(), QString("ALT+8"));
    QCOMPARE(model.index(3).data().toString(), QString("ALT+5"));
    QCOMPARE(model.index(7).data().toString(), QString("ALT+1"));
    const QPixmap five = model.index(3).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(five.height(), scaledPx(12));
    QVERIFY(sameImage(
        five, PixmapUtils::svgIcon(":/assets/images/priorities/5.svg", QSize(-1, scaledPx(12)))));
    for (int row = 0; row < 8; ++row)
        QVERIFY(!model.index(row).data(Qt::DecorationRole).value<QPixmap>().isNull());
    QVERIFY(!model.index(8).data().isValid());
}

void TestPickerModels::contactSheet()
{
    QVERIFY(cache({101, 102}));
    QList<QImage> pieces;

    QWidget chips;
    chips.setStyleSheet("background: white;");
    chips.resize(560, 60);
    auto *status = new PropertyLabel(&chips);
    status->setText("In progress");
    status->setDigitIconFont(-1);
    status->setDigitText(QString(QChar(0xf110)));
    status->move(4, 8);
    auto *assignee = new PropertyLabel(&chips);
    assignee->setText("Ada Example");
    assignee->show();
    assignee->setIcon(Globals::instance().usersCache()->user(101)->avatarPixmap().isNull()
                          ? PixmapUtils::initialsLogo("Ada Example", Qt::white,
                                                      QColor(0xb2, 0x22, 0x22), QSize(48, 48))
                          : Globals::instance().usersCache()->user(101)->avatarPixmap(),
                      "Ada Example");
    assignee->move(170, 8);
    auto *watchers = new PropertyLabel(&chips);
    watchers->setDigitIconFont(-1);
    watchers->setDigitText(QString(QChar(0xf06e)));
    watchers->digitLabel()->setNumberFont(scaledPx(11), 50, true);
    watchers->digitLabel()->setNumberBrush(QColor(0x38, 0x6a, 0xb3));
    watchers->digitLabel()->setNumberOutline(QColor(0xf4, 0xf4, 0xf4), 2);
    watchers->digitLabel()->setNumber(2);
    watchers->setBackgroundColor(QColor(0xec, 0xec, 0xec));
    watchers->updateStyle();
    watchers->move(360, 8);
    chips.show();
    for (PropertyLabel *chip : {status, assignee, watchers})
        chip->adjustSize();
    pieces << render(&chips);

    DropCustom plain;
    plain.setModel(new QStringListModel({"Open", "In progress", "Done"}, &plain));
    plain.setItemHeight(scaledPx(40));
    plain.setCurrentIndex(1);
    plain.showDrop(QPoint(100, 400), 180, false);
    pieces << render(&plain);

    DropWatchers watchersDrop;
    auto *watchersModel = new ComboBoxWatchersModel(&watchersDrop);
    watchersModel->setIconSize(scaledPx(18));
    watchersModel->setUsers({0, 101, 102});
    watchersModel->setExcludeUsers({102});
    watchersDrop.setModel(watchersModel);
    watchersDrop.setItemHeight(scaledPx(40));
    watchersDrop.showDrop(QPoint(100, 400), 200, false);
    pieces << render(&watchersDrop);

    DropCustom assign;
    auto *assignModel = new ComboBoxAssignModel(&assign);
    assignModel->setIconSize(scaledPx(24));
    assignModel->setUsers({0, 101, 102});
    assign.setModel(assignModel);
    assign.setItemHeight(scaledPx(40));
    assign.setCurrentIndex(1);
    assign.showDrop(QPoint(100, 400), 200, false);
    pieces << render(&assign);

    DropProperty priority;
    priority.setModel(new ComboBoxTicketProperty(&priority));
    priority.setItemHeight(scaledPx(36));
    priority.setCurrentIndex(3);
    priority.showDrop(QPoint(100, 400), 120, false);
    pieces << render(&priority);

    CalendarWidget calendar(nullptr, QDate(2025, 3, 12));
    calendar.show();
    pieces << render(&calendar);

    int width = 0;
    int height = 0;
    for (const QImage &piece : qAsConst(pieces)) {
        width += piece.width() + 10;
        height = std::max(height, piece.height());
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&sheet);
    int x = 0;
    for (const QImage &piece : qAsConst(pieces)) {
        painter.drawImage(x, 0, piece);
        x += piece.width() + 10;
    }
    painter.end();
    keepArtefact(sheet, "contact-sheet");
    // The selected status row is painted in the selection colour.
    const QImage list = pieces.at(1);
    QVERIFY(!PaintFixtures::inkBox(list, [](const QColor &c) {
                 return same(c, QColor(0xbb, 0x38, 0x1d), 30);
             }).isEmpty());
}

QTEST_MAIN(TestPickerModels)
#include "tst_pickermodels.moc"
