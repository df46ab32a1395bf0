#include "../widgets/widgetfixtures.h"

#include "core/globals.h"
#include "tasks/managecategories.h"
#include "tasks/managecategoriesdelegate.h"
#include "tasks/managecategoriesmodel.h"
#include "tasks/managecategoriesview.h"
#include "widgets/categorydialog.h"
#include "widgets/categorydialogconfirm.h"
#include "widgets/checkboxlabel.h"
#include "widgets/clickablelabel.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using WidgetFixtures::near;

namespace {

const QStringList kNames
    = {QStringLiteral("backend"), QStringLiteral("design"), QStringLiteral("docs"),
       QStringLiteral("frontend"), QStringLiteral("qa")};
const QList<int> kWeights = {5, 4, 3, 2, 1};
const QList<int> kIds = {101, 102, 103, 104, 105};

QModelIndex cellOf(const QAbstractItemModel *model, const QString &name)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (index.data().toString() == name)
                return index;
        }
    }
    return QModelIndex();
}

// A press in the cell's check box (in) or on its name (out of the box).
void pressCell(ManageCategoriesView *view, const QModelIndex &index, bool inBox)
{
    const QRect rect = view->visualRect(index);
    const QPoint at = inBox ? rect.topLeft() + QPoint(px20 + 4, rect.height() / 2)
                            : rect.topLeft() + QPoint(rect.width() / 2, rect.height() / 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

Qt::CursorShape cursorOver(ManageCategoriesView *view, const QModelIndex &index)
{
    QMouseEvent move(QEvent::MouseMove, view->visualRect(index).center(), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    return view->viewport()->cursor().shape();
}

template<typename Dialog> Dialog *openDialog()
{
    const QList<Dialog *> dialogs = Globals::instance().mainWindow()->findChildren<Dialog *>();
    return dialogs.isEmpty() ? nullptr : dialogs.first();
}

void clickLabel(QWidget *parent, const QString &text)
{
    for (ClickableLabel *label : parent->findChildren<ClickableLabel *>()) {
        if (label->text() == text) {
            QTest::mouseClick(label, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

} // namespace

class TestManageCategories : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void layout_data();
    void layout();
    void checkingCells();
    void checkAllIsSilent();
    void paintsCells();
    void longNameStopsBeforeWeight();
    void pressesAndCursor();
    void buttonsFollowChecks();
    void emptyListHidesSelectAll();
    void dialogsOpenAndClose();
    void editAndCreate();
    void deleteAfterReloadDeletesCheckedTags();
    void moveSendsCheckedOnly();
    void suggestedModeAndReset();

private:
    QWidget m_window;
};

void TestManageCategories::initTestCase()
{
    WidgetFixtures::setUpInterface();
    qApp->setStyleSheet(appStyleSheet);
    m_window.resize(1200, 900);
    Globals::instance().setMainWindow(&m_window);
}

void TestManageCategories::cleanup()
{
    qDeleteAll(m_window.findChildren<CategoryDialog *>());
    qDeleteAll(m_window.findChildren<CategoryDialogConfirm *>());
}

void TestManageCategories::layout_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    // Tag name per cell, row by row; "" for the empty cell.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QList<int>>("indexRoles");

    QTest::newRow("none") << 0 << 0 << QStringList() << QList<int>();
    QTest::newRow("one") << 1 << 1 << QStringList {"backend", ""} << QList<int> {0, -1};
    QTest::newRow("four") << 4 << 2 << QStringList {"backend", "docs", "design", "frontend"}
                          << QList<int> {0, 2, 1, 3};
    QTest::newRow("five") << 5 << 3
                          << QStringList {"backend", "frontend", "design", "qa", "docs", ""}
                          << QList<int> {0, 3, 1, 4, 2, -1};
}

void TestManageCategories::layout()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, indexRoles);

    ManageCategoriesView view;
    view.setCategories(kNames.mid(0, count), kWeights.mid(0, count));
    const ManageCategoriesModel *model = view.categoriesModel();
    QCOMPARE(model->rowCount(), rows);
    QCOMPARE(model->columnCount(), 2);
    for (int cell = 0; cell < cells.size(); ++cell) {
        const QModelIndex index = model->index(cell / 2, cell % 2);
        QCOMPARE(index.data().toString(), cells.at(cell));
        QCOMPARE(index.data(ManageCategoriesModel::TagIndexRole).toInt(), indexRoles.at(cell));
        const int tag = indexRoles.at(cell);
        if (tag < 0) {
            QCOMPARE(model->flags(index), Qt::NoItemFlags);
            QVERIFY(!index.data(Qt::CheckStateRole).isValid());
            QVERIFY(!index.data(ManageCategoriesModel::TagWeightRole).isValid());
        } else {
            QVERIFY(model->flags(index) & Qt::ItemIsUserCheckable);
            QCOMPARE(index.data(ManageCategoriesModel::TagWeightRole).toString(),
                     QString::number(kWeights.at(tag)));
            QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        }
        QVERIFY(!index.data(Qt::DecorationRole).isValid());
    }
    QCOMPARE(ManageCategoriesModel::TagWeightRole, 257);
    QCOMPARE(ManageCategoriesModel::TagIndexRole, 258);
    QVERIFY(!model->data(QModelIndex(), ManageCategoriesModel::TagIndexRole).isValid());
}

void TestManageCategories::checkingCells()
{
    ManageCategoriesModel model;
    model.setCategories({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    QSignalSpy checked(&model, &ManageCategoriesModel::checked);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QVERIFY(!model.setData(model.index(0, 0), Qt::Checked, Qt::DisplayRole));
    QVERIFY(!model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(checked.count(), 0);

    QVERIFY(model.setData(model.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(checked.count(), 4);
    const QList<bool> states = {checked.at(0).at(0).toBool(), checked.at(1).at(0).toBool(),
                                checked.at(2).at(0).toBool(), checked.at(3).at(0).toBool()};
    QCOMPARE(states, (QList<bool> {true, true, true, false}));
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), model.index(0, 1));

    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    model.setCategories({{"x", "0"}});
    QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(model.checkedIndexes().isEmpty());
}

void TestManageCategories::checkAllIsSilent()
{
    ManageCategoriesView view;
    view.setCategories(kNames, kWeights);
    ManageCategoriesModel *model = view.categoriesModel();
    QSignalSpy checked(model, &ManageCategoriesModel::checked);
    QSignalSpy layoutChanged(model, &QAbstractItemModel::layoutChanged);
    model->checkAll(true);
    QCOMPARE(model->checkedIndexes().size(), 5);
    QCOMPARE(model->index(2, 1).data(Qt::CheckStateRole), QVariant());
    model->checkAll(false);
    QVERIFY(model->checkedIndexes().isEmpty());
    QCOMPARE(checked.count(), 0);
    QCOMPARE(layoutChanged.count(), 2);
}

void TestManageCategories::paintsCells()
{
    ManageCategoriesView view;
    view.setCategories(kNames, kWeights);
    ManageCategoriesModel *model = view.categoriesModel();
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    ManageCategoriesDelegate *delegate = view.categoriesDelegate();

    const QSize size = delegate->sizeHint(QStyleOptionViewItem(), model->index(0, 0));
    QCOMPARE(size, QSize((columnWidth() - scaledPx(22)) / 2, scaledPx(41)));

    const auto paint = [&](const QModelIndex &index, QStyle::State state) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), size);
        option.state = state;
        delegate->paint(&painter, option, index);
        return image;
    };
    const QStyle::State enabled = QStyle::State_Enabled;
    const QImage checkedCell = paint(model->index(0, 0), enabled | QStyle::State_Selected);
    const QImage hovered = paint(model->index(1, 0), enabled | QStyle::State_MouseOver);
    const QImage empty = paint(model->index(2, 1), enabled | QStyle::State_MouseOver);
    const QImage disabled = paint(model->index(1, 0), QStyle::State_None);
    WidgetFixtures::keepArtefact(checkedCell, QStringLiteral("cell-checked-selected"));
    WidgetFixtures::keepArtefact(hovered, QStringLiteral("cell-hovered"));

    QCOMPARE(checkedCell.pixelColor(size.width() - 2, 1), QColor(Qt::white));
    QCOMPARE(hovered.pixelColor(size.width() - 2, 1), hoverColor);
    QCOMPARE(empty.pixelColor(size.width() / 2, size.height() / 2), QColor(Qt::white));
    QCOMPARE(disabled.pixelColor(size.width() / 2, size.height() / 2), QColor(Qt::red));

    // Ink of the name after m(50), of the weight in dark grey before the
    // right margin, and of the box glyph after m(20).
    const auto inkIn = [](const QImage &image, int from, int to, const QColor &paper) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (!near(image.pixelColor(x, y), paper, 40))
                    return true;
        return false;
    };
    QVERIFY(!inkIn(hovered, 0, px20, hoverColor));
    QVERIFY(inkIn(hovered, px20, px50, hoverColor));
    QVERIFY(inkIn(hovered, px50, px50 + 30, hoverColor));
    QVERIFY(!inkIn(hovered, size.width() - px20, size.width(), hoverColor));
    bool grey = false;
    for (int x = size.width() - px20 - 12; x < size.width() - px20; ++x)
        for (int y = 0; y < size.height(); ++y)
            grey = grey || near(hovered.pixelColor(x, y), QColor(Qt::darkGray), 30);
    QVERIFY(grey);
    // The checked and the unchecked box are different glyphs.
    const QImage unchecked = paint(model->index(1, 0), enabled | QStyle::State_Selected);
    QVERIFY(checkedCell.copy(px20, 0, px50 - px20, size.height())
            != unchecked.copy(px20, 0, px50 - px20, size.height()));
}

// A name too long for its cell ends before the weight, with room between
// them, instead of running over it.
void TestManageCategories::longNameStopsBeforeWeight()
{
    ManageCategoriesView view;
    view.setCategories({QStringLiteral("A tag with an unusually long name that goes on and on "
                                       "past the column")},
                       {17});
    ManageCategoriesModel *model = view.categoriesModel();
    ManageCategoriesDelegate *delegate = view.categoriesDelegate();
    const QSize size = delegate->sizeHint(QStyleOptionViewItem(), model->index(0, 0));
    QImage cell(size, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    QPainter painter(&cell);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled;
    delegate->paint(&painter, option, model->index(0, 0));
    painter.end();
    WidgetFixtures::keepArtefact(cell, QStringLiteral("cell-long-name"));

    // The widest run of blank columns between the name's start and the
    // weight's end is the gap that parts the two.
    const auto inkAt = [&cell](int x) {
        for (int y = 0; y < cell.height(); ++y)
            if (qGray(cell.pixel(x, y)) < 160)
                return true;
        return false;
    };
    int widest = 0, run = 0, lastInk = -1;
    for (int x = px50; x < size.width() - px20; ++x) {
        if (inkAt(x)) {
            widest = std::max(widest, run);
            run = 0;
            lastInk = x;
        } else {
            ++run;
        }
    }
    QVERIFY(lastInk > size.width() - px20 - 20); // the weight at the right margin
    QVERIFY2(widest >= px10 - 2, qPrintable(QStringLiteral("widest gap %1").arg(widest)));
}

void TestManageCategories::pressesAndCursor()
{
    ManageCategoriesView view;
    view.setCategories(kNames, kWeights);
    view.resize(columnWidth(), 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    WidgetFixtures::keepArtefact(view, QStringLiteral("table"));
    ManageCategoriesModel *model = view.categoriesModel();
    QSignalSpy selected(view.categoriesDelegate(), &ManageCategoriesDelegate::selectedIndex);
    QSignalSpy checked(model, &ManageCategoriesModel::checked);

    const QModelIndex design = model->index(1, 0);
    pressCell(&view, design, true);
    QCOMPARE(design.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(checked.count(), 1);
    QVERIFY(checked.last().at(0).toBool());
    QCOMPARE(selected.count(), 0);
    pressCell(&view, design, true);
    QCOMPARE(design.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!checked.last().at(0).toBool());

    const QModelIndex qa = model->index(1, 1);
    pressCell(&view, qa, false);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().at(0).value<QModelIndex>(), qa);
    QCOMPARE(qa.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    pressCell(&view, model->index(2, 1), false);
    QCOMPARE(selected.count(), 1);

    view.setCurrentIndex(model->index(0, 0));
    QCOMPARE(cursorOver(&view, model->index(0, 1)), Qt::ArrowCursor);
    QCOMPARE(cursorOver(&view, model->index(1, 0)), Qt::PointingHandCursor);
    QCOMPARE(cursorOver(&view, model->index(2, 1)), Qt::ArrowCursor);
}

void TestManageCategories::buttonsFollowChecks()
{
    ManageCategories manager;
    manager.setCategories(kNames, kWeights, kIds);
    const ManageCategories::Form &form = manager.form();
    ManageCategoriesModel *model = form.tableView->categoriesModel();
    QCOMPARE(manager.width(), columnWidth());
    QCOMPARE(form.removeselected->text(), QString(QChar(0xe84b)));
    QCOMPARE(form.move->text(), QString(QChar(0xe84e)));
    QCOMPARE(form.removeselected->size(),
             QSize(commentsBarHeight() * 64 / 40, commentsBarHeight() * 64 / 40));

    QVERIFY(!form.removeselected->isEnabled());
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QVERIFY(form.removeselected->isEnabled());
    QVERIFY(!form.move->isEnabled());
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    QVERIFY(!form.removeselected->isEnabled());

    QTest::mouseClick(form.suggested, Qt::LeftButton);
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QVERIFY(form.removeselected->isEnabled());
    QVERIFY(form.move->isEnabled());
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    QVERIFY(!form.removeselected->isEnabled());
    QVERIFY(!form.move->isEnabled());

    QSignalSpy checked(model, &ManageCategoriesModel::checked);
    QTest::mouseClick(form.selected, Qt::LeftButton);
    QCOMPARE(model->checkedIndexes().size(), kNames.size());
    QVERIFY(form.removeselected->isEnabled());
    QVERIFY(form.move->isEnabled());
    QCOMPARE(checked.count(), 0);

    // New lists leave nothing checked and the group buttons off.
    manager.setCategories(kNames, kWeights, kIds);
    QVERIFY(!form.removeselected->isEnabled());
    QVERIFY(!form.move->isEnabled());
}

void TestManageCategories::emptyListHidesSelectAll()
{
    ManageCategories manager;
    const ManageCategories::Form &form = manager.form();
    manager.setCategories(kNames, kWeights);
    manager.setCategories({}, {});
    QVERIFY(form.selected->isHidden());
    QVERIFY(form.addnew->isEnabled());
    manager.setCategories(kNames, kWeights);
    QVERIFY(!form.selected->isHidden());
    QVERIFY(form.addnew->isEnabled());

    QTest::mouseClick(form.suggested, Qt::LeftButton);
    manager.setCategories({}, {});
    QVERIFY(form.selected->isHidden());
    QVERIFY(!form.addnew->isEnabled());
    manager.setCategories(kNames, kWeights);
    QVERIFY(!form.selected->isHidden());
    QVERIFY(!form.addnew->isEnabled());
}

void TestManageCategories::dialogsOpenAndClose()
{
    ManageCategories manager;
    manager.setCategories(kNames, kWeights, kIds);
    QSignalSpy created(&manager, &ManageCategories::createCategory);
    QTest::mouseClick(manager.form().addnew, Qt::LeftButton);
    QPointer<CategoryDialog> dialog = openDialog<CategoryDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->weightField()->text(), QStringLiteral("0"));
    QTest::mouseClick(manager.form().addnew, Qt::LeftButton);
    QTRY_VERIFY(!dialog);
    QCOMPARE(created.count(), 0);
    QVERIFY(!openDialog<CategoryDialog>());

    // One confirmation at a time too.
    ManageCategoriesModel *model = manager.form().tableView->categoriesModel();
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(manager.form().removeselected, Qt::LeftButton);
    QPointer<CategoryDialogConfirm> confirm = openDialog<CategoryDialogConfirm>();
    QVERIFY(confirm);
    QCOMPARE(confirm->messageLabel()->text(), QStringLiteral("Delete a tag?"));
    QTest::mouseClick(manager.form().removeselected, Qt::LeftButton);
    QTRY_VERIFY(!confirm);
}

void TestManageCategories::editAndCreate()
{
    ManageCategories manager;
    manager.setCategories(kNames, kWeights, kIds);
    manager.resize(columnWidth(), 400);
    manager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&manager));
    WidgetFixtures::keepArtefact(manager, QStringLiteral("manager"));
    QSignalSpy changedSpy(&manager, &ManageCategories::changeCategory);
    QSignalSpy createdSpy(&manager, &ManageCategories::createCategory);
    ManageCategoriesView *view = manager.form().tableView;

    pressCell(view, cellOf(view->model(), QStringLiteral("qa")), false);
    QPointer<CategoryDialog> dialog = openDialog<CategoryDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("qa"));
    QCOMPARE(dialog->weightField()->text(), QStringLiteral("1"));
    dialog->nameField()->setText(QStringLiteral("testing"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(changedSpy.count(), 1);
    QCOMPARE(changedSpy.first(),
             (QVariantList {4, QStringLiteral("testing"), QStringLiteral("1")}));
    QTRY_VERIFY(!dialog);

    QTest::mouseClick(manager.form().addnew, Qt::LeftButton);
    dialog = openDialog<CategoryDialog>();
    QVERIFY(dialog);
    dialog->nameField()->setText(QStringLiteral("ops"));
    dialog->weightField()->setText(QStringLiteral("7"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(createdSpy.count(), 1);
    QCOMPARE(createdSpy.first(), (QVariantList {QStringLiteral("ops"), QStringLiteral("7")}));
    QTRY_VERIFY(!dialog);

    // An edit of a tag that a new list no longer holds is dropped; one
    // that moved goes out with its new position.
    pressCell(view, cellOf(view->model(), QStringLiteral("docs")), false);
    dialog = openDialog<CategoryDialog>();
    QVERIFY(dialog);
    manager.setCategories({QStringLiteral("docs")}, {3}, {103});
    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(changedSpy.count(), 2);
    QCOMPARE(changedSpy.last().at(0).toInt(), 0);
    QTRY_VERIFY(!dialog);
    pressCell(view, cellOf(view->model(), QStringLiteral("docs")), false);
    dialog = openDialog<CategoryDialog>();
    manager.setCategories(kNames.mid(0, 2), kWeights.mid(0, 2), kIds.mid(0, 2));
    QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(changedSpy.count(), 2);
}

void TestManageCategories::deleteAfterReloadDeletesCheckedTags()
{
    ManageCategories manager;
    manager.setCategories(kNames, kWeights, kIds);
    ManageCategoriesModel *model = manager.form().tableView->categoriesModel();
    QSignalSpy deleted(&manager, &ManageCategories::deleteCategories);
    model->setData(cellOf(model, QStringLiteral("docs")), Qt::Checked, Qt::CheckStateRole);
    model->setData(cellOf(model, QStringLiteral("qa")), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(manager.form().removeselected, Qt::LeftButton);
    CategoryDialogConfirm *confirm = openDialog<CategoryDialogConfirm>();
    QVERIFY(confirm);
    QCOMPARE(confirm->messageLabel()->text(), QStringLiteral("Delete 2 tags?"));

    // While it is open a cell is unchecked and the list comes again in
    // another order with one tag more: the confirmation still deletes the
    // two tags that were checked, at their new positions.
    model->setData(cellOf(model, QStringLiteral("qa")), Qt::Unchecked, Qt::CheckStateRole);
    const QStringList reloaded = {QStringLiteral("api"), QStringLiteral("qa"),
                                  QStringLiteral("backend"), QStringLiteral("docs")};
    manager.setCategories(reloaded, {9, 1, 5, 3}, {100, 105, 101, 103});
    clickLabel(confirm, QStringLiteral("YES"));
    QCOMPARE(deleted.count(), 1);
    QList<int> positions = deleted.first().at(0).value<QList<int>>();
    std::sort(positions.begin(), positions.end());
    QCOMPARE(positions, (QList<int> {1, 3}));
    QTRY_VERIFY(!openDialog<CategoryDialogConfirm>());

    // Tags that are all gone by then delete nothing.
    model->setData(cellOf(model, QStringLiteral("api")), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(manager.form().removeselected, Qt::LeftButton);
    confirm = openDialog<CategoryDialogConfirm>();
    QVERIFY(confirm);
    manager.setCategories({QStringLiteral("qa")}, {1}, {105});
    clickLabel(confirm, QStringLiteral("YES"));
    QCOMPARE(deleted.count(), 1);
}

void TestManageCategories::moveSendsCheckedOnly()
{
    ManageCategories manager;
    manager.setCategories(kNames, kWeights, kIds);
    ManageCategoriesModel *model = manager.form().tableView->categoriesModel();
    QSignalSpy moved(&manager, &ManageCategories::moveSuggested);
    QTest::mouseClick(manager.form().suggested, Qt::LeftButton);
    manager.form().move->setEnabled(true);
    QTest::mouseClick(manager.form().move, Qt::LeftButton);
    QCOMPARE(moved.count(), 0);
    model->setData(cellOf(model, QStringLiteral("frontend")), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(manager.form().move, Qt::LeftButton);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().at(0).value<QList<int>>(), QList<int> {3});
}

void TestManageCategories::suggestedModeAndReset()
{
    ManageCategories manager;
    manager.setCategories(kNames, kWeights, kIds);
    const ManageCategories::Form &form = manager.form();
    QSignalSpy suggested(&manager, &ManageCategories::showSuggestedtags);
    QTest::mouseClick(form.selected, Qt::LeftButton);
    QVERIFY(form.selected->isChecked());

    QTest::mouseClick(form.suggested, Qt::LeftButton);
    QCOMPARE(suggested.count(), 1);
    QCOMPARE(suggested.last().at(0).toInt(), 1);
    QVERIFY(manager.isSuggestedMode());
    QVERIFY(!form.selected->isChecked());
    QVERIFY(!form.addnew->isEnabled());
    manager.resize(columnWidth(), 400);
    manager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&manager));
    const QImage bar = manager.grab().toImage().copy(form.widget->geometry());
    WidgetFixtures::keepArtefact(bar, QStringLiteral("bar-suggested"));
    // The disabled "Add new" shows neither text nor background.
    const QRect button = form.addnew->geometry();
    const QColor paper = bar.pixelColor(button.left() - 2, button.center().y());
    for (int x = button.left(); x < button.right(); x += 2)
        QVERIFY(near(bar.pixelColor(x, button.center().y()), paper, 8));

    QTest::mouseClick(form.suggested, Qt::LeftButton);
    QCOMPARE(suggested.last().at(0).toInt(), 0);
    QVERIFY(form.addnew->isEnabled());

    QTest::mouseClick(form.suggested, Qt::LeftButton);
    QTest::mouseClick(form.selected, Qt::LeftButton);
    manager.reset();
    QCOMPARE(suggested.last().at(0).toInt(), 0);
    QVERIFY(!manager.isSuggestedMode());
    QVERIFY(!form.suggested->isChecked());
    QVERIFY(!form.selected->isChecked());
    QVERIFY(form.addnew->isEnabled());
    QVERIFY(!form.move->isEnabled());
    QVERIFY(!form.removeselected->isEnabled());
}

QTEST_MAIN(TestManageCategories)
#include "tst_managecategories.moc"
