// The task-name field: tag filtering and the add-tag decision while typing,
// the click into the empty field, tag mode and the initial text.
#include "widgetfixtures.h"

#include "tasks/ticketcategorytableview.h"
#include "tasks/ticketnameeditcompleter.h"
#include "widgets/listproxymodel.h"

#include <QCompleter>
#include <QSignalSpy>

using namespace WidgetFixtures;

namespace {

QList<bool> answers(const QSignalSpy &spy)
{
    QList<bool> list;
    for (const QList<QVariant> &arguments : spy)
        list << arguments.first().toBool();
    return list;
}

QStringList manyTags(int count)
{
    QStringList tags;
    for (int i = 0; i < count; ++i)
        tags << QStringLiteral("task tag %1").arg(i, 2, 10, QLatin1Char('0'));
    return tags;
}

} // namespace

class TestTicketNameEditCompleter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void init();
    void cleanup();
    void typing_data();
    void typing();
    void clickIntoEmptyField_data();
    void clickIntoEmptyField();
    void clickIntoTypedText();
    void tagMode();
    void initialText();
    void longInitialText();
    void withoutMainWindow();

private:
    QWidget *m_window = nullptr;
    TicketNameEditCompleter *m_field = nullptr;
};

void TestTicketNameEditCompleter::init()
{
    m_window = new QWidget;
    m_field = new TicketNameEditCompleter(m_window);
    m_field->resize(px300, px30);
    m_window->resize(px300 + px100, px100);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_field->setFocus();
}

void TestTicketNameEditCompleter::cleanup()
{
    delete m_window;
}

void TestTicketNameEditCompleter::typing_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("lastAnswer"); // addtag's hide argument after the last key
    QTest::addColumn<int>("filtered"); // tag names that begin with the simplified text
    QTest::addColumn<int>("shown"); // cells the pop-up offers for the raw text

    const QStringList abc {"Abc", "Abd", "Bug"};
    QTest::newRow("one letter needs no control") << abc << "a" << true << 2 << 2;
    QTest::newRow("first match differs") << abc << "ab" << false << 2 << 2;
    QTest::newRow("a known tag, case ignored") << abc << "ABC" << true << 1 << 1;
    QTest::newRow("no tag matches") << abc << "xyz" << false << 0 << 0;
    QTest::newRow("blanks around: filtered as ab, raw text shows nothing")
        << abc << "  ab  " << false << 2 << 0;
    QTest::newRow("more than 15 tags show 15") << manyTags(20) << "task" << false << 20 << 15;
}

void TestTicketNameEditCompleter::typing()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, typed);
    QFETCH(bool, lastAnswer);
    QFETCH(int, filtered);
    QFETCH(int, shown);

    m_field->setCompletionList(tags);
    QSignalSpy addtag(m_field, &TicketNameEditCompleter::addtag);
    QTest::keyClicks(m_field, typed);
    QCOMPARE(addtag.size(), typed.size());
    QCOMPARE(addtag.last().first().toBool(), lastAnswer);

    // The completer's grid folds the names that the simplified text filtered.
    auto *grid = qobject_cast<ListProxyModel *>(m_field->completer()->model());
    QVERIFY(grid);
    QCOMPARE(grid->sourceModel()->rowCount(), filtered);
    int cells = 0;
    QAbstractItemModel *popupModel = m_field->completer()->completionModel();
    for (int row = 0; row < popupModel->rowCount(); ++row)
        for (int column = 0; column < popupModel->columnCount(); ++column)
            if (popupModel->flags(popupModel->index(row, column)) != Qt::NoItemFlags)
                ++cells;
    QCOMPARE(cells, shown);
    QCOMPARE(m_field->isPopupVisible(), shown > 0);
}

void TestTicketNameEditCompleter::clickIntoEmptyField_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("offered");
    QTest::addColumn<bool>("popup");

    QTest::newRow("left click offers every tag")
        << QStringList {"Bug", "Design", "QA"} << int(Qt::LeftButton) << false << 1 << true;
    QTest::newRow("empty tag list: signal, no pop-up")
        << QStringList() << int(Qt::LeftButton) << false << 1 << false;
    QTest::newRow("right click changes nothing")
        << QStringList {"Bug"} << int(Qt::RightButton) << false << 0 << false;
    QTest::newRow("read-only field changes nothing")
        << QStringList {"Bug"} << int(Qt::LeftButton) << true << 0 << false;
}

void TestTicketNameEditCompleter::clickIntoEmptyField()
{
    QFETCH(QStringList, tags);
    QFETCH(int, button);
    QFETCH(bool, readOnly);
    QFETCH(int, offered);
    QFETCH(bool, popup);

    m_field->setCompletionList(tags);
    m_field->setReadOnly(readOnly);
    QSignalSpy all(m_field, &TicketNameEditCompleter::allComplitition);
    QSignalSpy addtag(m_field, &TicketNameEditCompleter::addtag);
    QTest::mouseClick(m_field, Qt::MouseButton(button), Qt::NoModifier, QPoint(px10, px10));
    QCOMPARE(all.size(), offered);
    QCOMPARE(addtag.size(), 0);
    QCOMPARE(m_field->isPopupVisible(), popup);
    if (popup)
        QCOMPARE(m_field->popupView()->model()->rowCount(), tags.size());
}

// A click into typed text repeats the add-tag decision of the last edit.
void TestTicketNameEditCompleter::clickIntoTypedText()
{
    m_field->setCompletionList({"Abc", "Abd"});
    QTest::keyClicks(m_field, "abc");
    QSignalSpy addtag(m_field, &TicketNameEditCompleter::addtag);
    QSignalSpy all(m_field, &TicketNameEditCompleter::allComplitition);
    m_field->completer()->popup()->hide();
    QTest::mouseClick(m_field, Qt::LeftButton, Qt::NoModifier, QPoint(px10, px10));
    QCOMPARE(answers(addtag), QList<bool> {true});
    QCOMPARE(all.size(), 0);

    m_field->setTagModeQuiet(true);
    QTest::mouseClick(m_field, Qt::LeftButton, Qt::NoModifier, QPoint(px10, px10));
    QCOMPARE(addtag.size(), 1);
}

void TestTicketNameEditCompleter::tagMode()
{
    m_field->setCompletionList({"Design", "Deploy"});
    QSignalSpy addtag(m_field, &TicketNameEditCompleter::addtag);

    m_field->setText("Fix the header");
    m_field->setTagModeQuiet(true);
    QTest::qWait(2 * TicketNameEditCompleter::kTagModeClearMs);
    QCOMPARE(m_field->text(), QStringLiteral("Fix the header"));

    m_field->setTagMode(true);
    QVERIFY(m_field->isTagMode());
    QCOMPARE(m_field->text(), QStringLiteral("Fix the header"));
    QTRY_COMPARE(m_field->text(), QString());

    // Typing in tag mode suggests nothing and decides nothing.
    QTest::keyClicks(m_field, "De");
    QCOMPARE(addtag.size(), 0);
    QVERIFY(!m_field->isPopupVisible());

    m_field->setTagMode(false);
    m_field->clear();
    QTest::keyClicks(m_field, "De");
    QCOMPARE(addtag.size(), 2);
    QVERIFY(m_field->isPopupVisible());
}

void TestTicketNameEditCompleter::initialText()
{
    m_field->setInitialText("Task one");
    QCOMPARE(m_field->text(), QStringLiteral("Task one"));
    QCOMPARE(m_field->cursorPosition(), 0);
    QCOMPARE(m_field->maxLength(), TicketNameEditCompleter::kMaxLength);
    QVERIFY(!m_field->isTextChanged());
    m_field->setText("TASK ONE");
    QVERIFY(!m_field->isTextChanged());
    m_field->setText("Task two");
    QVERIFY(m_field->isTextChanged());
    m_field->restoreInitialText();
    QCOMPARE(m_field->text(), QStringLiteral("Task one"));
    QCOMPARE(m_field->initialText(), QStringLiteral("Task one"));
}

// A name longer than the field holds is shown cut; only the user's own edit
// of what is shown counts as a change (the page renames the task on it).
void TestTicketNameEditCompleter::longInitialText()
{
    const QString name = QStringLiteral("A name well past the length the field can hold, "
                                        "with its last words kept only on the service");
    QVERIFY(name.size() > TicketNameEditCompleter::kMaxLength);
    m_field->setInitialText(name);
    QCOMPARE(m_field->text(), name.left(TicketNameEditCompleter::kMaxLength));
    QCOMPARE(m_field->initialText(), name);
    QVERIFY(!m_field->isTextChanged());
    m_field->end(false);
    QTest::keyClick(m_field, Qt::Key_Backspace);
    QVERIFY(m_field->isTextChanged());
    m_field->restoreInitialText();
    QVERIFY(!m_field->isTextChanged());
}

// Before sign-in there is no main window in the hub: nothing to follow.
void TestTicketNameEditCompleter::withoutMainWindow()
{
    QTest::ignoreMessage(QtDebugMsg, "TicketNameEditCompleter: no main window to follow");
    TicketNameEditCompleter field;
    field.setCompletionList({"Bug"});
    QTest::keyClicks(&field, "b");
    QCOMPARE(field.completer()->completionCount(), 1);
}

QTEST_MAIN(TestTicketNameEditCompleter)
#include "tst_ticketnameeditcompleter.moc"
