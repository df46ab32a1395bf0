#include "../common/mappedlibrary.h"
#include "comments/linkifier.h"

#include <QCoreApplication>
#include <QTest>

// The program's script engine lives in lib/libtavo_script.so beside it and
// is loaded by the first text that is linked: this test sits beside the
// built tavo and links no engine of its own, as the program.
class TestScriptLibrary : public QObject
{
    Q_OBJECT

private slots:
    void firstLinkLoadsTheEngine();
};

void TestScriptLibrary::firstLinkLoadsTheEngine()
{
    QVERIFY(!isMapped("libQt5Qml.so"));
    Linkifier linkifier(QStringLiteral(TAVO_BINARY_DIR "/assets/scripts/autolinker.mjs"));
    QVERIFY(!isMapped("libQt5Qml.so"));
    QCOMPARE(linkifier.link(QStringLiteral("see https://example.com/a?b=1&c=2.")),
             QStringLiteral("see <a href=\"https://example.com/a?b=1&c=2\">"
                            "https://example.com/a?b=1&c=2</a>."));
    QVERIFY(isMapped("libQt5Qml.so"));
    QCOMPARE(linkifier.loadCount(), 1);
    // Once more after the engine went: the library is loaded already.
    linkifier.release();
    QVERIFY(linkifier.link(QStringLiteral("https://example.org")).contains("<a href"));
    QCOMPARE(linkifier.loadCount(), 2);
}

QTEST_GUILESS_MAIN(TestScriptLibrary)
#include "tst_scriptlibrary.moc"
