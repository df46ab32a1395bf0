// The tag edit and confirmation dialogs over a window: layout, input
// checks, the signals, and the pointer paths and keys that close them
// without reaching the window beneath.

#include "widgetfixtures.h"

#include "widgets/categorydialog.h"
#include "widgets/categorydialogconfirm.h"
#include "widgets/clickablelabel.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using namespace WidgetFixtures;

namespace {

// The window the dialogs cover; it records the keys and clicks that reach it.
class Window : public QWidget
{
public:
    Window()
    {
        resize(900, 600);
        setObjectName("mainWindow");
        setStyleSheet("#mainWindow { background: #f4f4f4; }");
        setAttribute(Qt::WA_StyledBackground);
        auto *label = new QLabel("Tags of the project", this);
        label->move(30, 30);
        show();
    }
    QList<int> keys;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

void showDialog(QWidget *dialog)
{
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog->window()));
    QApplication::processEvents();
}

QPushButton *saveButton(CategoryDialog *dialog)
{
    return dialog->findChild<QPushButton *>();
}

ClickableLabel *option(CategoryDialogConfirm *dialog, const QString &text)
{
    for (ClickableLabel *label : dialog->findChildren<ClickableLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

} // namespace

class TestTagDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editForm();
    void weightInput_data();
    void weightInput();
    void save_data();
    void save();
    void captions();
    void confirmTexts_data();
    void confirmTexts();
    void confirmAnswers();
    void pointerPaths_data();
    void pointerPaths();
    void keys_data();
    void keys();
    void followsTheWindow();
};

void TestTagDialogs::initTestCase()
{
    setUpInterface();
    qApp->setStyleSheet(appStyleSheet);
}

void TestTagDialogs::editForm()
{
    Window window;
    auto *dialog = new CategoryDialog(&window);
    dialog->setValues("Backend", "40");
    showDialog(dialog);
    QCOMPARE(dialog->geometry(), window.rect());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->nameField()->width(), 380);
    QCOMPARE(dialog->weightField()->width(), 380);
    QCOMPARE(dialog->nameField()->placeholderText(), QStringLiteral("Name of new tag"));
    QCOMPARE(dialog->weightField()->placeholderText(), QStringLiteral("Weight"));
    QCOMPARE(
        dialog->card()->styleSheet(),
        QStringLiteral("QFrame{background: white; border-radius: 3px; border: 1px solid gray;}"));
    // The card is centred; outside it the window is dimmed by half-black.
    QVERIFY(qAbs(dialog->card()->geometry().center().x() - window.rect().center().x()) <= 1);
    QVERIFY(qAbs(dialog->card()->geometry().center().y() - window.rect().center().y()) <= 1);
    const QImage image = keepArtefact(window, "edit-tag");
    QCOMPARE(image.pixelColor(5, 5), QColor(0x7a, 0x7a, 0x7a)); // #f4f4f4 at half
    QCOMPARE(image.pixelColor(dialog->card()->geometry().center() + QPoint(0, 5)),
             QColor(Qt::white));
    dialog->close();
}

void TestTagDialogs::weightInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("digits") << "250"
                            << "250";
    QTest::newRow("six digits") << "123456"
                                << "123456";
    QTest::newRow("a seventh digit") << "1234567"
                                     << "123456";
    QTest::newRow("letters") << "12ab3"
                             << "123";
    QTest::newRow("sign and point") << "-1.5"
                                    << "15";
    QTest::newRow("spaces") << " 7 "
                            << "7";
}

void TestTagDialogs::weightInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Window window;
    QPointer<CategoryDialog> dialog = new CategoryDialog(&window);
    showDialog(dialog);
    QTest::keyClicks(dialog->weightField(), typed);
    QCOMPARE(dialog->weightField()->text(), kept);
    dialog->close();
}

void TestTagDialogs::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("both empty") << ""
                                << "" << false;
    QTest::newRow("name only") << "Frontend"
                               << "" << true;
    QTest::newRow("weight only") << ""
                                 << "5" << true;
    QTest::newRow("both") << "Frontend"
                          << "5" << true;
    // Names go to the tag manager exactly as typed: it knows the tags and
    // decides about a name that is already taken.
    QTest::newRow("spaces around a name") << "  Docs "
                                          << "" << true;
    QTest::newRow("a long name") << QString(300, QLatin1Char('n')) << "1" << true;
}

void TestTagDialogs::save()
{
    QFETCH(QString, name);
    QFETCH(QString, weight);
    QFETCH(bool, emitted);
    Window window;
    QPointer<CategoryDialog> dialog = new CategoryDialog(&window);
    showDialog(dialog);
    QSignalSpy changed(dialog.data(), &CategoryDialog::changed);
    dialog->setValues(name, weight);
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    QCOMPARE(changed.count(), emitted ? 1 : 0);
    if (emitted)
        QCOMPARE(changed.at(0), (QList<QVariant> {name, weight}));
    // Saving does not close the dialog.
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog->isVisible());
    dialog->close();
}

void TestTagDialogs::captions()
{
    Window window;
    QPointer<CategoryDialog> dialog = new CategoryDialog(&window);
    showDialog(dialog);
    QLabel *nameCaption = nullptr;
    QLabel *weightCaption = nullptr;
    for (QLabel *label : dialog->card()->findChildren<QLabel *>()) {
        if (label->text() == "Name")
            nameCaption = label;
        if (label->text() == "Weight")
            weightCaption = label;
    }
    QVERIFY(nameCaption && weightCaption);
    QVERIFY(nameCaption->isHidden() && weightCaption->isHidden());
    QCOMPARE(nameCaption->pos(), QPoint(40, 25 - nameCaption->height() / 2));
    QCOMPARE(weightCaption->pos(), QPoint(40, 80));
    QTest::keyClicks(dialog->nameField(), "Ops");
    QVERIFY(nameCaption->isVisible());
    QVERIFY(weightCaption->isHidden());
    dialog->setWeight("3");
    QVERIFY(weightCaption->isVisible());
    keepArtefact(window, "edit-tag-captions");
    QTest::keyClick(dialog->nameField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog->nameField(), Qt::Key_Backspace);
    QVERIFY(nameCaption->isHidden());
    dialog->close();
}

void TestTagDialogs::confirmTexts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one tag") << 1 << ""
                             << "Delete a tag?";
    QTest::newRow("three tags") << 3 << ""
                                << "Delete 3 tags?";
    QTest::newRow("no tags") << 0 << ""
                             << "Delete 0 tags?";
    QTest::newRow("own text") << 1 << "Delete 2 screenshots?"
                              << "Delete 2 screenshots?";
}

void TestTagDialogs::confirmTexts()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Window window;
    auto *dialog = new CategoryDialogConfirm(count, &window, text);
    QCOMPARE(dialog->messageLabel()->text(), shown);
    QCOMPARE(dialog->card()->objectName(), QStringLiteral("confirmFrame"));
    QCOMPARE(dialog->card()->width(), 400);
    QCOMPARE(dialog->card()->styleSheet(),
             QStringLiteral("QFrame{ border-radius: 3px; padding: 3px; }"
                            "#confirmFrame{background: white; border: 1px solid gray;}"));
    for (const char *answer : {"YES", "NO"}) {
        ClickableLabel *label = option(dialog, answer);
        QVERIFY(label);
        QCOMPARE(label->textColor(), QColor(0x25, 0x67, 0xc0));
        QCOMPARE(label->font().weight(), 75);
    }
    showDialog(dialog);
    if (count == 3)
        keepArtefact(window, "confirm");
    dialog->close();
}

void TestTagDialogs::confirmAnswers()
{
    Window window;
    QPointer<CategoryDialogConfirm> dialog = new CategoryDialogConfirm(2, &window);
    showDialog(dialog);
    QSignalSpy accepted(dialog.data(), &CategoryDialogConfirm::accepted);
    // NO is left of YES.
    QVERIFY(option(dialog, "NO")->x() < option(dialog, "YES")->x());
    QTest::mouseClick(option(dialog, "YES"), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(dialog->isVisible()); // the receiver decides what follows
    QTest::mouseClick(option(dialog, "NO"), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(window.presses, 0);
}

void TestTagDialogs::pointerPaths_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("closes");
    for (bool confirm : {false, true}) {
        const char *kind = confirm ? "confirm: " : "edit: ";
        QTest::addRow("%sdimmed corner", kind) << confirm << "corner" << true;
        QTest::addRow("%sjust left of the card", kind) << confirm << "left" << true;
        QTest::addRow("%scard's empty area", kind) << confirm << "card" << false;
        QTest::addRow("%scard's edge", kind) << confirm << "edge" << false;
    }
}

void TestTagDialogs::pointerPaths()
{
    QFETCH(bool, confirm);
    QFETCH(QString, where);
    QFETCH(bool, closes);
    Window window;
    QPointer<QWidget> dialog;
    QFrame *card;
    if (confirm) {
        auto *d = new CategoryDialogConfirm(1, &window);
        card = d->card();
        dialog = d;
    } else {
        auto *d = new CategoryDialog(&window);
        card = d->card();
        dialog = d;
    }
    showDialog(dialog);
    const QRect rect = card->geometry();
    QPoint at;
    if (where == "corner")
        at = QPoint(3, 3);
    else if (where == "left")
        at = QPoint(rect.left() - 1, rect.center().y());
    else if (where == "card")
        at = QPoint(rect.left() + 4, rect.bottom() - 4);
    else
        at = rect.topLeft();
    QTest::mouseClick(dialog, Qt::LeftButton, {}, at);
    if (closes)
        QTRY_VERIFY(dialog.isNull());
    else
        QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(window.presses, 0);
    if (dialog)
        dialog->close();
}

void TestTagDialogs::keys_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("inField");
    QTest::addColumn<bool>("closes");
    QTest::newRow("edit: Escape") << false << int(Qt::Key_Escape) << false << true;
    QTest::newRow("edit: Escape in a field") << false << int(Qt::Key_Escape) << true << true;
    QTest::newRow("edit: Return in a field") << false << int(Qt::Key_Return) << true << false;
    QTest::newRow("edit: Return") << false << int(Qt::Key_Return) << false << false;
    QTest::newRow("edit: Enter") << false << int(Qt::Key_Enter) << false << false;
    QTest::newRow("edit: F5") << false << int(Qt::Key_F5) << false << false;
    QTest::newRow("confirm: Escape") << true << int(Qt::Key_Escape) << false << true;
    QTest::newRow("confirm: Return") << true << int(Qt::Key_Return) << false << false;
    QTest::newRow("confirm: Space") << true << int(Qt::Key_Space) << false << false;
}

void TestTagDialogs::keys()
{
    QFETCH(bool, confirm);
    QFETCH(int, key);
    QFETCH(bool, inField);
    QFETCH(bool, closes);
    Window window;
    QPointer<QWidget> dialog;
    QWidget *target;
    if (confirm) {
        dialog = new CategoryDialogConfirm(1, &window);
        target = dialog;
    } else {
        auto *d = new CategoryDialog(&window);
        dialog = d;
        target = inField ? static_cast<QWidget *>(d->nameField()) : d;
    }
    showDialog(dialog);
    QSignalSpy *changed = nullptr;
    if (!confirm) {
        static_cast<CategoryDialog *>(dialog.data())->setName("Ops");
        changed = new QSignalSpy(dialog.data(), SIGNAL(changed(QString, QString)));
    }
    QTest::keyClick(target, Qt::Key(key));
    if (closes)
        QTRY_VERIFY(dialog.isNull());
    else
        QVERIFY(dialog && dialog->isVisible());
    // No key goes past the dialog to the window.
    QVERIFY(window.keys.isEmpty());
    if (changed) {
        QCOMPARE(changed->count(), 0);
        delete changed;
    }
    if (dialog)
        dialog->close();
}

void TestTagDialogs::followsTheWindow()
{
    Window window;
    QPointer<CategoryDialog> dialog = new CategoryDialog(&window);
    showDialog(dialog);
    window.resize(1200, 800);
    QTRY_COMPARE(dialog->size(), QSize(1200, 800));
    QTRY_VERIFY(qAbs(dialog->card()->geometry().center().x() - 600) <= 1);
    QVERIFY(qAbs(dialog->card()->geometry().center().y() - 400) <= 1);
    dialog->close();
}

QTEST_MAIN(TestTagDialogs)
#include "tst_tagdialogs.moc"
