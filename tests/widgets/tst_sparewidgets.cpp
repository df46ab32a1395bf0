// The toolkit's widgets that no screen creates yet: the reversed list, the
// scroll area that reports its bar, the image-send pop-up, the colour
// swatch, the label delegate, and the delayed pixmap.

#include "widgetfixtures.h"

#include "widgets/appstylesheet.h"
#include "widgets/colorpreviewwidget.h"
#include "widgets/delayedpixmap.h"
#include "widgets/labeldelegate.h"
#include "widgets/reversedlistwidget.h"
#include "widgets/scrollarea.h"
#include "widgets/sendimagepopup.h"
#include "widgets/uimetrics.h"

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QVBoxLayout>

using namespace WidgetFixtures;

class TestSpareWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void delayedPixmap();
    void scrollAreaKeepsTheRelativePosition_data();
    void scrollAreaKeepsTheRelativePosition();
    void scrollAreaReportsItsBar();
    void reversedListClear();
    void reversedListFollowsNewRows();
    void sendImagePopup();
    void colorPreview_data();
    void colorPreview();
    void labelDelegate();
};

void TestSpareWidgets::initTestCase()
{
    setUpInterface();
}

void TestSpareWidgets::delayedPixmap()
{
    QObject owner;
    auto *holder = new DelayedPixmap(&owner);
    QVERIFY(holder->pixmap().isNull());
    QPixmap white(40, 30);
    white.fill(Qt::white);
    holder->setPixmap(white);
    QCOMPARE(holder->pixmap().size(), QSize(40, 30));
    QPixmap thumbnail(80, 60);
    thumbnail.fill(Qt::red);
    QMetaObject::invokeMethod(holder, "setPixmap", Q_ARG(QPixmap, thumbnail));
    QCOMPARE(holder->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
}

void TestSpareWidgets::scrollAreaKeepsTheRelativePosition_data()
{
    QTest::addColumn<int>("firstMaximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("secondMaximum");
    QTest::addColumn<int>("expected");
    // A first maximum of 0 is only recorded: nothing to keep yet.
    QTest::newRow("from nothing") << 0 << 0 << 500 << 0;
    QTest::newRow("half way") << 400 << 200 << 1000 << 500;
    QTest::newRow("shrinks") << 1000 << 900 << 100 << 90;
    // A long list: the product needs more than 32 bits.
    QTest::newRow("long list") << 2000000 << 1000000 << 3000000 << 1500000;
}

void TestSpareWidgets::scrollAreaKeepsTheRelativePosition()
{
    QFETCH(int, firstMaximum);
    QFETCH(int, value);
    QFETCH(int, secondMaximum);
    QFETCH(int, expected);
    ScrollArea area;
    QScrollBar *bar = area.verticalScrollBar();
    bar->setRange(0, firstMaximum);
    bar->setValue(value);
    bar->setRange(0, secondMaximum);
    QCOMPARE(bar->value(), expected);
}

void TestSpareWidgets::scrollAreaReportsItsBar()
{
    ScrollArea area;
    area.resize(200, 200);
    auto *content = new QWidget;
    content->setMinimumSize(150, 100);
    area.setWidget(content);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QVERIFY(!area.isVerticalScrollBarShown());
    QSignalSpy shown(&area, &ScrollArea::verticalScrollBarShown);
    content->setFixedHeight(1000);
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toBool(), true);
    QCOMPARE(shown.at(0).at(1).toInt(), area.verticalScrollBarWidth());
    QVERIFY(area.isVerticalScrollBarShown());
    content->setFixedHeight(100);
    QTRY_COMPARE(shown.count(), 2);
    QCOMPARE(shown.at(1).at(0).toBool(), false);
}

void TestSpareWidgets::reversedListClear()
{
    QScrollArea area;
    ReversedListWidget list(&area);
    QCOMPARE(list.listLayout()->direction(), QBoxLayout::BottomToTop);
    QCOMPARE(area.styleSheet(), QStringLiteral("border: none;"));
    QCOMPARE(list.focusPolicy(), Qt::StrongFocus);
    list.clear(); // an empty layout
    QCOMPARE(list.listLayout()->count(), 0);
    QPointer<QLabel> first = new QLabel("first");
    list.listLayout()->addWidget(first);
    list.listLayout()->addStretch();
    list.clear();
    QCOMPARE(list.listLayout()->count(), 0);
    QVERIFY(first.isNull());
}

void TestSpareWidgets::reversedListFollowsNewRows()
{
    QScrollArea area;
    area.resize(200, 200);
    area.setWidgetResizable(true);
    auto *list = new ReversedListWidget(&area);
    area.setWidget(list);
    QStandardItemModel model;
    list->setModel(&model);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QScrollBar *bar = area.verticalScrollBar();

    list->setMinimumHeight(1000);
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(100);

    // Newest rows come in at row 0: when the list has grown for them, the
    // view goes to the bottom.
    model.insertRow(0, new QStandardItem("newest"));
    QTRY_COMPARE(model.item(0)->data(ReversedListWidget::ShownRole), QVariant(true));
    list->setMinimumHeight(1200);
    QTRY_COMPARE(bar->value(), bar->maximum());

    // Older rows appended above: the distance from the bottom stays.
    bar->setValue(300);
    const int fromBottom = bar->maximum() - bar->value();
    model.appendRow(new QStandardItem("older"));
    QTRY_COMPARE(model.item(1)->data(ReversedListWidget::ShownRole), QVariant(true));
    list->setMinimumHeight(1600);
    QTRY_COMPARE(bar->maximum() - bar->value(), fromBottom);
    QCOMPARE(bar->value(), 700);
}

void TestSpareWidgets::sendImagePopup()
{
    SendImagePopup popup;
    QCOMPARE(popup.windowType(), Qt::SplashScreen);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    popup.setImage(image);
    popup.textEdit()->setText("A caption");
    QCOMPARE(popup.image(), image);
    QSignalSpy ok(&popup, &SendImagePopup::ok);
    QSignalSpy cancel(&popup, &SendImagePopup::cancel);
    const auto buttons = popup.findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    for (QPushButton *button : buttons)
        button->click();
    QCOMPARE(ok.count(), 1);
    QCOMPARE(cancel.count(), 1);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    keepArtefact(popup, "send-image-popup");
}

void TestSpareWidgets::colorPreview_data()
{
    QTest::addColumn<bool>("appSheet");
    QTest::newRow("plain") << false;
    QTest::newRow("under the application's style sheet") << true;
}

void TestSpareWidgets::colorPreview()
{
    QFETCH(bool, appSheet);
    qApp->setStyleSheet(appSheet ? composeAppStyleSheet(appStyleSheetValues(100)) : QString());
    ColorPreviewWidget swatch;
    QCOMPARE(swatch.minimumWidth(), 50);
    QCOMPARE(swatch.maximumHeight(), 50);
    QVERIFY(swatch.autoFillBackground());
    QVERIFY(swatch.colorDialog()->testOption(QColorDialog::DontUseNativeDialog));
    QSignalSpy changed(&swatch, &ColorPreviewWidget::colorChanged);
    swatch.changeColor(QColor("#3a7bd5"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(swatch.backgroundColor(), QColor("#3a7bd5"));
    swatch.changeColor(QColor("#3a7bd5")); // the same colour again
    QCOMPARE(changed.count(), 1);

    QSignalSpy clicked(&swatch, &ColorPreviewWidget::clicked);
    swatch.show();
    QTest::mousePress(&swatch, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(swatch.colorDialog()->isVisible());
    QCOMPARE(swatch.colorDialog()->currentColor(), QColor("#3a7bd5"));
    // A colour chosen in the dialog becomes the swatch's.
    emit swatch.colorDialog()->colorSelected(QColor("#c44512"));
    QCOMPARE(swatch.backgroundColor(), QColor("#c44512"));
    QCOMPARE(changed.count(), 2);
    swatch.colorDialog()->hide();
    // The swatch shows its colour.
    swatch.resize(60, 40);
    const QImage shown = swatch.grab().toImage();
    keepArtefact(shown, appSheet ? QStringLiteral("swatch-app-sheet") : QStringLiteral("swatch"));
    QCOMPARE(shown.pixelColor(30, 20), QColor("#c44512"));
    qApp->setStyleSheet(QString());
}

void TestSpareWidgets::labelDelegate()
{
    QStringListModel model({"Tavo", "<i>a & b</i>"});
    LabelDelegate delegate;
    QLabel label;
    delegate.setWidgetData(&label, model.index(0));
    QCOMPARE(label.text(), QStringLiteral("Content: <b>Tavo</b>"));
    // Cell text is shown as text, never taken as markup.
    delegate.setWidgetData(&label, model.index(1));
    QCOMPARE(label.text(), QStringLiteral("Content: <b>&lt;i&gt;a &amp; b&lt;/i&gt;</b>"));
    delegate.setWidgetData(&label, QModelIndex());
    QCOMPARE(label.text(), QStringLiteral("Content: <b></b>"));

    QListView view;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(240, 80);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = keepArtefact(*view.viewport(), "label-delegate");
    const QRect row = view.visualRect(model.index(0));
    QVERIFY(row.height() >= label.sizeHint().height());
    bool ink = false;
    for (int x = row.left(); x < row.right() && !ink; ++x)
        ink = image.pixelColor(x, row.center().y()).value() < 128;
    QVERIFY(ink);
    QVERIFY(qobject_cast<QLabel *>(delegate.createEditor(&view, {}, model.index(0))));
}

QTEST_MAIN(TestSpareWidgets)
#include "tst_sparewidgets.moc"
