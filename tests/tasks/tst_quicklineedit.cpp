#include "core/appeventfilter.h"
#include "core/globals.h"
#include "tasks/quicklineedit.h"
#include "widgets/clickablelabel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestQuickLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keys_data();
    void keys();
    void presses_data();
    void presses();
    void pressesWithoutFocusAreIgnored();
    void focusLoss_data();
    void focusLoss();
    void checkButtonFollowsHeight();

private:
    QWidget *m_window = nullptr;
    QuickLineEdit *m_edit = nullptr;
    QPushButton *m_other = nullptr;
};

void TestQuickLineEdit::initTestCase()
{
    qApp->installEventFilter(Globals::instance().appEventFilter());
}

void TestQuickLineEdit::init()
{
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    m_edit = new QuickLineEdit(m_window);
    m_other = new QPushButton(QStringLiteral("other"), m_window);
    layout->addWidget(m_edit);
    layout->addWidget(m_other);
    m_window->resize(300, 120);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_edit->setFocus();
    QTRY_VERIFY(m_edit->hasFocus());
}

void TestQuickLineEdit::cleanup()
{
    delete m_window;
}

void TestQuickLineEdit::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("cancelled");
    QTest::newRow("enter") << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << 1 << 0;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << 1;
    QTest::newRow("a letter") << int(Qt::Key_A) << 0 << 0;
}

void TestQuickLineEdit::keys()
{
    QFETCH(int, key);
    QFETCH(int, finished);
    QFETCH(int, cancelled);
    QSignalSpy finishedSpy(m_edit, &QuickLineEdit::editFinished);
    QSignalSpy cancelledSpy(m_edit, &QuickLineEdit::editCancelled);
    QTest::keyClick(m_edit, Qt::Key(key));
    QCOMPARE(finishedSpy.count(), finished);
    QCOMPARE(cancelledSpy.count(), cancelled);
}

void TestQuickLineEdit::presses_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("finished");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("check button commits") << "check" << 1 << false;
    QTest::newRow("own text keeps editing") << "edit" << 0 << false;
    // The press, or the focus it takes away, cancels.
    QTest::newRow("another widget cancels") << "other" << 0 << true;
}

void TestQuickLineEdit::presses()
{
    QFETCH(QString, target);
    QFETCH(int, finished);
    QFETCH(bool, cancelled);
    QWidget *widget = target == "check" ? static_cast<QWidget *>(m_edit->checkButton())
        : target == "edit"              ? static_cast<QWidget *>(m_edit)
                                        : static_cast<QWidget *>(m_other);
    QSignalSpy finishedSpy(m_edit, &QuickLineEdit::editFinished);
    QSignalSpy cancelledSpy(m_edit, &QuickLineEdit::editCancelled);
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(2, 2));
    if (target == "other") // whether or not the press already moved the focus
        m_other->setFocus(Qt::MouseFocusReason);
    QCOMPARE(finishedSpy.count(), finished);
    QCOMPARE(cancelledSpy.count() > 0, cancelled);
}

void TestQuickLineEdit::pressesWithoutFocusAreIgnored()
{
    m_edit->hide();
    QVERIFY(!m_edit->hasFocus());
    QSignalSpy finishedSpy(m_edit, &QuickLineEdit::editFinished);
    QSignalSpy cancelledSpy(m_edit, &QuickLineEdit::editCancelled);
    QTest::mouseClick(m_other, Qt::LeftButton);
    QTest::mouseClick(m_edit->checkButton(), Qt::LeftButton);
    QCOMPARE(finishedSpy.count(), 0);
    QCOMPARE(cancelledSpy.count(), 0);
}

void TestQuickLineEdit::focusLoss_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("cancelled");
    QTest::newRow("window deactivated") << int(Qt::ActiveWindowFocusReason) << 0;
    QTest::newRow("tab to the next widget") << int(Qt::TabFocusReason) << 1;
    QTest::newRow("mouse elsewhere") << int(Qt::MouseFocusReason) << 1;
}

void TestQuickLineEdit::focusLoss()
{
    QFETCH(int, reason);
    QFETCH(int, cancelled);
    QSignalSpy cancelledSpy(m_edit, &QuickLineEdit::editCancelled);
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(m_edit, &out);
    QCOMPARE(cancelledSpy.count(), cancelled);
}

void TestQuickLineEdit::checkButtonFollowsHeight()
{
    const int g = 1;
    for (int height : {24, 40}) {
        m_edit->setFixedHeight(height);
        QTRY_COMPARE(m_edit->height(), height);
        ClickableLabel *check = m_edit->checkButton();
        const int side = height - 2 * g;
        QCOMPARE(check->size(), QSize(side, side));
        QCOMPARE(m_edit->textMargins().right(), side);
        QCOMPARE(check->x(), m_edit->width() - side - g);
        QCOMPARE(check->y(), (height - 1) / 2 - (side - 1) / 2);
        QVERIFY(!check->pixmap(Qt::ReturnByValue).isNull());
    }
    // Wider, or the same sheet again: the picture is not made anew.
    const qint64 picture = m_edit->checkButton()->normalPixmap().cacheKey();
    m_edit->setFixedWidth(m_edit->width() + 50);
    QTRY_COMPARE(m_edit->checkButton()->x(), m_edit->width() - 38 - g);
    m_edit->applyStyleSheet(m_edit->styleSheet());
    QCOMPARE(m_edit->checkButton()->normalPixmap().cacheKey(), picture);
    m_edit->setFixedHeight(24);
    QTRY_COMPARE(m_edit->height(), 24);
    QVERIFY(m_edit->checkButton()->normalPixmap().cacheKey() != picture);
}

QTEST_MAIN(TestQuickLineEdit)
#include "tst_quicklineedit.moc"
