// The capture window's key combinations on a plain host window: each key
// asks for its action while enabled, none does while disabled, and Ctrl+C
// and Ctrl+X stay with a text being edited.
#include "capture_frame/captureshortcuts.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TestCaptureShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
};

void TestCaptureShortcuts::keys_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("textEditing");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("expected"); // empty: no signal
    const QKeySequence copy(Qt::CTRL | Qt::Key_C);
    const QKeySequence cut(Qt::CTRL | Qt::Key_X);
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    const QKeySequence undo(QKeySequence::Undo);
    const QKeySequence redo(QKeySequence::Redo);
    QTest::newRow("copy") << true << false << copy << "copy";
    QTest::newRow("cut copies too") << true << false << cut << "copy";
    QTest::newRow("save") << true << false << save << "save";
    QTest::newRow("undo") << true << false << undo << "undo";
    QTest::newRow("redo") << true << false << redo << "redo";
    QTest::newRow("disabled: no copy") << false << false << copy << "";
    QTest::newRow("disabled: no save") << false << false << save << "";
    QTest::newRow("text edited: copy stays with it") << true << true << copy << "";
    QTest::newRow("text edited: cut stays with it") << true << true << cut << "";
    QTest::newRow("text edited: save still saves") << true << true << save << "save";
}

void TestCaptureShortcuts::keys()
{
    QFETCH(bool, enabled);
    QFETCH(bool, textEditing);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, expected);
    QWidget host;
    host.resize(200, 100);
    CaptureShortcuts shortcuts(&host);
    shortcuts.setEnabled(enabled);
    shortcuts.setTextEditing(textEditing);
    QCOMPARE(shortcuts.isEnabled(), enabled);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    QSignalSpy copy(&shortcuts, &CaptureShortcuts::copyRequested);
    QSignalSpy save(&shortcuts, &CaptureShortcuts::saveRequested);
    QSignalSpy undo(&shortcuts, &CaptureShortcuts::undoRequested);
    QSignalSpy redo(&shortcuts, &CaptureShortcuts::redoRequested);
    QTest::keySequence(&host, keys);
    QCOMPARE(copy.count(), expected == "copy" ? 1 : 0);
    QCOMPARE(save.count(), expected == "save" ? 1 : 0);
    QCOMPARE(undo.count(), expected == "undo" ? 1 : 0);
    QCOMPARE(redo.count(), expected == "redo" ? 1 : 0);
}

QTEST_MAIN(TestCaptureShortcuts)
#include "tst_captureshortcuts.moc"
