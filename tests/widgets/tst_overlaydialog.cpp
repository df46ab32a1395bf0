// The in-window overlay family: the dimming layer that follows its parent,
// the white card with its buttons, and the caption/text/check-box dialog's
// signal order, keys and deletion.

#include "widgetfixtures.h"

#include "widgets/dialogmodalwindow.h"
#include "widgets/whitedialogwidgetoverlay.h"
#include "widgets/widgetoverlay.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using namespace WidgetFixtures;

namespace {

class Parent : public QWidget
{
public:
    Parent()
    {
        resize(700, 500);
        setStyleSheet("background: white");
        show();
    }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

} // namespace

class TestOverlayDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void overlayFollowsItsParent();
    void card();
    void answers_data();
    void answers();
    void otherKeysAreDropped();
    void oneCheckBox();
};

void TestOverlayDialog::initTestCase()
{
    setUpInterface();
}

void TestOverlayDialog::overlayFollowsItsParent()
{
    Parent parent;
    auto *overlay = new WidgetOverlay(&parent);
    QVERIFY(!overlay->isWindow());
    QVERIFY(overlay->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(overlay->size(), parent.size());
    overlay->show();
    parent.resize(900, 640);
    QTRY_COMPARE(overlay->size(), QSize(900, 640));
    parent.resize(300, 200);
    QTRY_COMPARE(overlay->geometry(), QRect(0, 0, 300, 200));
    const QImage image = parent.grab().toImage();
    QCOMPARE(image.pixelColor(150, 100), QColor(0x7f, 0x7f, 0x7f));
}

void TestOverlayDialog::card()
{
    Parent parent;
    auto *dialog = new DialogModalWindow(&parent);
    dialog->setCaption("Send the log files?");
    dialog->setText("The files of the last three days go to the support team.");
    dialog->setCheckBoxText("Include screenshots");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->acceptButton()->text(), QStringLiteral("Send"));
    QVERIFY(dialog->acceptButton()->autoDefault());
    QCOMPARE(dialog->cancelButton()->font().weight(), 75);
    QCOMPARE(dialog->acceptButton()->font().weight(), 50);
    QCOMPARE(dialog->acceptButton()->styleSheet(),
             QStringLiteral("QPushButton { background: #ff386ab3; color: white; border-radius: "
                            "3px; border-width: 0px;border-color: transparent; padding-top: 14px; "
                            "padding-bottom: 14px;padding-left: 35px; padding-right: 35px;}"
                            "QPushButton:hover { background: #ff7494c3; }"));
    QCOMPARE(dialog->cancelButton()->styleSheet(),
             QStringLiteral("QPushButton { border-radius: 3px; color: #5070f0; "
                            "background-color: white; padding: 10px }"));
    QCOMPARE(dialog->captionLabel()->font().pixelSize(), 18);
    QVERIFY(dialog->textLabel()->wordWrap());
    auto *card = dialog->findChild<QWidget *>("whiteBackground");
    QVERIFY(card);
    QVERIFY(qAbs(card->geometry().center().x() - parent.width() / 2) <= 1);
    keepArtefact(parent, "dialog");

    dialog->setButtonColors(Qt::white, Qt::lightGray, 4, 10, 2, Qt::black);
    QCOMPARE(dialog->cancelButton()->styleSheet(), dialog->acceptButton()->styleSheet());
    QVERIFY(dialog->cancelButton()->styleSheet().startsWith(
        "QPushButton { background: #ffffffff; color: #ff000000; border-radius: 2px;"));
}

void TestOverlayDialog::answers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Send") << "send" << false << QStringList {"closed", "send false"};
    QTest::newRow("Send, checked") << "send" << true << QStringList {"closed", "send true"};
    QTest::newRow("Return") << "return" << false << QStringList {"closed", "send false"};
    QTest::newRow("Enter") << "enter" << true << QStringList {"closed", "send true"};
    QTest::newRow("Cancel") << "cancel" << true << QStringList {"closed"};
    QTest::newRow("Escape") << "escape" << false << QStringList {"closed"};
}

void TestOverlayDialog::answers()
{
    QFETCH(QString, how);
    QFETCH(bool, checkBox);
    QFETCH(QStringList, expected);
    Parent parent;
    QPointer<DialogModalWindow> dialog = new DialogModalWindow(&parent);
    if (checkBox) {
        dialog->setCheckBoxText("Include screenshots");
        dialog->checkBox()->setChecked(true);
    }
    dialog->show();
    QStringList seen;
    connect(dialog, &DialogModalWindow::closed, [&] { seen << "closed"; });
    connect(dialog, &DialogModalWindow::send,
            [&](bool checked) { seen << (checked ? "send true" : "send false"); });
    if (how == "send")
        QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    else if (how == "cancel")
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    else if (how == "return")
        QTest::keyClick(dialog, Qt::Key_Return);
    else if (how == "enter")
        QTest::keyClick(dialog, Qt::Key_Enter);
    else
        QTest::keyClick(dialog, Qt::Key_Escape);
    QCOMPARE(seen, expected);
    QVERIFY(dialog && dialog->isHidden());
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(parent.keys.isEmpty());
}

void TestOverlayDialog::otherKeysAreDropped()
{
    Parent parent;
    QPointer<DialogModalWindow> dialog = new DialogModalWindow(&parent);
    dialog->show();
    QSignalSpy closed(dialog.data(), &DialogModalWindow::closed);
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_F1, Qt::Key_Tab})
        QTest::keyClick(dialog, key);
    QVERIFY(dialog->isVisible());
    QVERIFY(closed.isEmpty());
    QVERIFY(parent.keys.isEmpty());
    dialog->cancel();
}

void TestOverlayDialog::oneCheckBox()
{
    Parent parent;
    auto *dialog = new DialogModalWindow(&parent);
    QVERIFY(!dialog->checkBox());
    dialog->setCheckBoxText("first");
    QCheckBox *box = dialog->checkBox();
    dialog->setCheckBoxText("second");
    QCOMPARE(dialog->checkBox(), box);
    QCOMPARE(box->text(), QStringLiteral("second"));
    QCOMPARE(dialog->findChildren<QCheckBox *>().size(), 1);
    delete dialog;
}

QTEST_MAIN(TestOverlayDialog)
#include "tst_overlaydialog.moc"
