#include "core/capturehints.h"
#include "core/globals.h"

#include <QSettings>
#include <QTest>

class TestCaptureHints : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void freshSettingsAreWritten();
    void toolHints_data();
    void toolHints();
    void hintsRunOutAfterThreeShows();
    void lastCounterTurnsHintsOff();
    void shortCounterListIsExtended();
    void modeSetsFlagOnly();
    void theHubHoldsTheProcessFlag();
    void randomHintIsFormatted();

private:
    CaptureHints m_hints;
    static QVariantList counters()
    {
        QSettings s;
        return s.value("HintSettings/hintCounter").toList();
    }
};

void TestCaptureHints::init()
{
    QSettings().clear();
    m_hints = CaptureHints();
}

void TestCaptureHints::freshSettingsAreWritten()
{
    QVERIFY(m_hints.hintsEnabled(-1));
    QSettings s;
    QCOMPARE(s.value("HintSettings/showHint").toBool(), true);
    QCOMPARE(counters(), QVariantList({3, 3, 3, 3, 3}));
}

void TestCaptureHints::toolHints_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QList<int>>("indexes");
    QTest::newRow("no tool") << 0 << QList<int> {1};
    QTest::newRow("rectangle") << 1 << QList<int> {0, 2};
    QTest::newRow("arrow") << 2 << QList<int> {0};
    QTest::newRow("text") << 3 << QList<int> {};
    QTest::newRow("line") << 4 << QList<int> {0, 3};
    QTest::newRow("pixelator") << 5 << QList<int> {0};
    QTest::newRow("polyline") << 6 << QList<int> {0};
    QTest::newRow("settings hint") << 7 << QList<int> {4};
    QTest::newRow("unknown") << 42 << QList<int> {};
}

void TestCaptureHints::toolHints()
{
    QFETCH(int, tool);
    QFETCH(QList<int>, indexes);
    QCOMPARE(CaptureHints::hintsForTool(tool), indexes);
    const QString hint = m_hints.nextHintForTool(tool);
    if (indexes.isEmpty()) {
        QVERIFY(hint.isEmpty());
    } else {
        const int index = CaptureHints::captureHints().indexOf(hint);
        QVERIFY2(indexes.contains(index), qPrintable(hint));
        QCOMPARE(counters().at(index).toInt(), 2);
    }
}

void TestCaptureHints::hintsRunOutAfterThreeShows()
{
    QMap<QString, int> shown;
    for (int i = 0; i < 6; ++i)
        ++shown[m_hints.nextHintForTool(1)];
    QCOMPARE(shown.value(CaptureHints::captureHints().at(0)), 3);
    QCOMPARE(shown.value(CaptureHints::captureHints().at(2)), 3);
    QVERIFY(m_hints.nextHintForTool(1).isEmpty());
    QCOMPARE(counters(), QVariantList({0, 3, 0, 3, 3}));
    QVERIFY(m_hints.hintsEnabled(-1));
}

void TestCaptureHints::lastCounterTurnsHintsOff()
{
    QSettings().setValue("HintSettings/showHint", true);
    QSettings().setValue("HintSettings/hintCounter", QVariantList({0, 0, 0, 0, 1}));
    QCOMPARE(m_hints.nextHintForTool(7), CaptureHints::captureHints().at(4));
    QCOMPARE(QSettings().value("HintSettings/showHint").toBool(), false);
    QVERIFY(!m_hints.hintsEnabled(-1));
    QVERIFY(m_hints.nextHintForTool(7).isEmpty());
}

void TestCaptureHints::shortCounterListIsExtended()
{
    QSettings().setValue("HintSettings/showHint", false);
    QSettings().setValue("HintSettings/hintCounter", QVariantList({0, 1, 2}));
    QVERIFY(m_hints.hintsEnabled(-1));
    QCOMPARE(counters(), QVariantList({0, 1, 2, 3, 3}));
}

void TestCaptureHints::modeSetsFlagOnly()
{
    QVERIFY(m_hints.hintsEnabled(-1));
    QVERIFY(!m_hints.hintsEnabled(0));
    QVERIFY(!m_hints.hintsEnabled(-1));
    QCOMPARE(QSettings().value("HintSettings/showHint").toBool(), true);
    QVERIFY(m_hints.hintsEnabled(5));
}

// The hub's flag serves every ask of the process: turned off once, it stays
// off; a flag of its own reads the settings again.
void TestCaptureHints::theHubHoldsTheProcessFlag()
{
    Globals::instance().captureHintState().resetCache();
    QVERIFY(Globals::hintsEnabled(-1));
    QVERIFY(!Globals::hintsEnabled(0));
    QVERIFY(!Globals::hintsEnabled(-1));
    QVERIFY(!Globals::instance().captureHintState().hintsEnabled(-1));
    QVERIFY(CaptureHints().hintsEnabled(-1));
    // Picking through the hub counts the hint in the settings.
    QVERIFY(!Globals::nextHintForTool(1).isEmpty());
    int left = 0;
    for (const QVariant &counter : counters())
        left += counter.toInt();
    QCOMPARE(left, 14);
}

void TestCaptureHints::randomHintIsFormatted()
{
    for (int i = 0; i < 20; ++i)
        QVERIFY(CaptureHints::formattedHints().contains(CaptureHints::randomCaptureHint()));
    QCOMPARE(CaptureHints::formattedHints().size(), 5);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName("Tavo");
    TestCaptureHints test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_capturehints.moc"
