#include "comments/linkifier.h"

#include "logcapture.h"
#include "testneeds.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kCases = QStringLiteral(TAVO_SOURCE_DIR "/tests/comments/data/linkify.json");
const QString kModule = QStringLiteral(TAVO_BINARY_DIR "/assets/scripts/autolinker.mjs");

QJsonArray readCases()
{
    QFile file(kCases);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(kCases));
    return QJsonDocument::fromJson(file.readAll()).array();
}

} // namespace

class TestLinkifier : public QObject
{
    Q_OBJECT

private slots:
    void linksAsTheTableSays_data();
    void linksAsTheTableSays();
    void engineIsMadeOnce();
    void agreesWithNode();
    void brokenModuleGivesTextBack_data();
    void brokenModuleGivesTextBack();
    void longTextIsSearchedInItsBeginning_data();
    void longTextIsSearchedInItsBeginning();
};

void TestLinkifier::linksAsTheTableSays_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    for (const QJsonValue &value : readCases()) {
        const QJsonObject c = value.toObject();
        QTest::newRow(qPrintable(c.value("name").toString()))
            << c.value("input").toString() << c.value("expected").toString();
    }
}

void TestLinkifier::linksAsTheTableSays()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(linkifyText(input), expected);
}

void TestLinkifier::engineIsMadeOnce()
{
    // The table above has called it already.
    for (int i = 0; i < 20; ++i)
        QVERIFY(linkifyText(QStringLiteral("call http://a.test/%1").arg(i)).contains("<a href"));
    QCOMPARE(sharedLinkifier().loadCount(), 1);
}

// Node runs the same generated module, so the program's script engine must
// give what the library gives where it was written for.
void TestLinkifier::agreesWithNode()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    TAVO_NEED(!node.isEmpty(), "node");
    QProcess process;
    process.start(
        node,
        {QStringLiteral(TAVO_SOURCE_DIR "/tests/comments/linkify_reference.mjs"), kModule, kCases});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    const QJsonArray expected = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    const QJsonArray cases = readCases();
    QCOMPARE(expected.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const QJsonObject c = cases.at(i).toObject();
        // The program gives the library only the text runs the HTML parser
        // reads; alone, the library reads such markup otherwise.
        if (c.value("markup").toBool())
            continue;
        QCOMPARE(linkifyText(c.value("input").toString()), expected.at(i).toString());
    }
}

void TestLinkifier::brokenModuleGivesTextBack_data()
{
    QTest::addColumn<QString>("source"); // empty: no such module
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("warningsOverTwoCalls");
    QTest::newRow("missing module") << QString() << "cannot load" << 1;
    QTest::newRow("syntax error") << "export function linkify(t) { return t +; }"
                                  << "cannot load" << 1;
    QTest::newRow("no linkify export") << "export const other = 1;"
                                       << "exports no function" << 1;
    QTest::newRow("call throws") << "export function linkify(t) { throw new Error('boom'); }"
                                 << "the script call failed" << 2;
    QTest::newRow("no string") << "export function linkify(t) { return 42; }"
                               << "the script call failed" << 2;
}

void TestLinkifier::brokenModuleGivesTextBack()
{
    QFETCH(QString, source);
    QFETCH(QString, warning);
    QFETCH(int, warningsOverTwoCalls);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("missing.mjs"));
    if (!source.isEmpty()) {
        path = dir.filePath(QStringLiteral("broken.mjs"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source.toUtf8());
    }
    LogCapture log;
    Linkifier linkifier(path);
    const QString text = QStringLiteral("see https://example.com");
    QCOMPARE(linkifier.link(text), text);
    QCOMPARE(linkifier.link(text), text);
    QCOMPARE(log.count(warning), warningsOverTwoCalls);
    QCOMPARE(linkifier.loadCount(), 1);
}

void TestLinkifier::longTextIsSearchedInItsBeginning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cut");

    const QString filler(MaxLinkifiedLength, QLatin1Char('x'));
    QTest::newRow("short text whole") << "see https://a.test/1" << 20;
    QTest::newRow("at the last blank")
        << "a https://a.test/1 " + filler + " https://b.test/2" << 18;
    const QString anchors = "<p>" + QString(MaxLinkifiedLength / 2 - 20, QLatin1Char('y'))
        + " <a href=\"https://a.test/\">" + QString(MaxLinkifiedLength, QLatin1Char('z'))
        + "</a> https://b.test/2</p>";
    // Never inside an anchor: at its start.
    QTest::newRow("anchor across the limit") << anchors << int(anchors.indexOf("<a href"));
    QTest::newRow("no place to cut") << "https://a.test/" + filler << 0;
}

// The search for addresses in the script engine grows with the text: a
// long text of other people is searched in its first part only, cut outside
// tags and anchors, and the rest is kept as it is.
void TestLinkifier::longTextIsSearchedInItsBeginning()
{
    QFETCH(QString, text);
    QFETCH(int, cut);
    QCOMPARE(linkifiedLength(text, MaxLinkifiedLength), cut);
    const QString linked = linkifyText(text);
    QVERIFY(linked.endsWith(text.mid(cut)));
    QCOMPARE(linked.count("<a "),
             text.count("<a ") + (text.left(cut).contains("https://a.test/1") ? 1 : 0));
}

QTEST_MAIN(TestLinkifier)
#include "tst_linkifier.moc"
