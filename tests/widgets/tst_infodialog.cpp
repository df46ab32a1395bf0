// The information dialog: window flags, style, centred text, and the ways
// it closes and deletes itself without keys reaching the window beneath.

#include "widgetfixtures.h"

#include "widgets/infodialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace WidgetFixtures;

namespace {

class KeyWitness : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

} // namespace

class TestInfoDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void form();
    void closing_data();
    void closing();
    void languageChangeKeepsTheMessage();
};

void TestInfoDialog::initTestCase()
{
    setUpInterface();
}

void TestInfoDialog::form()
{
    auto *dialog = new InfoDialog;
    QCOMPARE(dialog->objectName(), QStringLiteral("InfoDialog"));
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->styleSheet(), appStyleSheet);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Tavo Time Tracker"));
    auto *button = dialog->findChild<QPushButton *>("closeButton");
    QCOMPARE(button->text(), QStringLiteral("Close"));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    auto *label = dialog->findChild<QLabel *>("label");
    QCOMPARE(label->alignment(), Qt::AlignCenter);

    dialog->setText("The recording could not be saved.\nThe folder is not writable.");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QImage image = keepArtefact(*dialog, "two-lines");
    // Black text on white, centred, on two lines.
    QCOMPARE(image.pixelColor(5, 5).name(), QStringLiteral("#ffffff"));
    const QRect area = label->geometry();
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).value() < 100)
                ink = ink.united(QRect(x, y, 1, 1));
    QVERIFY(qAbs(ink.center().x() - area.center().x()) <= 2);
    QVERIFY(qAbs(ink.center().y() - area.center().y()) <= 2);
    QVERIFY(ink.height() > QFontMetrics(label->font()).lineSpacing());
    dialog->close();
}

void TestInfoDialog::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Return") << "Return";
    QTest::newRow("window manager") << "close";
}

void TestInfoDialog::closing()
{
    QFETCH(QString, how);
    KeyWitness window;
    window.resize(400, 300);
    window.show();
    QPointer<InfoDialog> dialog = new InfoDialog(&window);
    dialog->setText("Check the computer's clock.");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    if (how == "button")
        QTest::mouseClick(dialog->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
    else if (how == "Escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how == "Return")
        QTest::keyClick(dialog, Qt::Key_Return);
    else
        dialog->close();
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(window.keys.isEmpty());
}

void TestInfoDialog::languageChangeKeepsTheMessage()
{
    InfoDialog dialog;
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.setText("Saved.");
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&dialog, &change);
    QCOMPARE(dialog.text(), QStringLiteral("Saved."));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tavo Time Tracker"));
    QCOMPARE(dialog.findChild<QPushButton *>("closeButton")->text(), QStringLiteral("Close"));
}

QTEST_MAIN(TestInfoDialog)
#include "tst_infodialog.moc"
