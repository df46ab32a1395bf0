#include "comments/mediafetch.h"

#include "fakeservice.h"
#include "logcapture.h"
#include "mediafixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Answer
{
    bool came = false;
    QString path;
    QString error;
};

MediaFetch::Done into(Answer *answer)
{
    return [answer](const QString &path, const QString &error) {
        answer->came = true;
        answer->path = path;
        answer->error = error;
    };
}

} // namespace

using namespace MediaFixtures;

class TestMediaFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fetchesOnceIntoAPrivateFolder();
    void refusesOtherSchemes_data();
    void refusesOtherSchemes();
    void failedFetchLeavesNothingAndTriesAgain();
    void goneContextHearsNothing();

private:
    FakeService m_service;
};

void TestMediaFetch::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

// Three requests for one address, two while it runs and one after: one
// GET, one copy, every answer after fetch() returned.
void TestMediaFetch::fetchesOnceIntoAPrivateFolder()
{
    MediaFetch &fetch = MediaFetch::instance();
    const QString url = m_service.baseUrl() + "/files/voice.ogg";
    QVERIFY(m_service.clearRequests());
    Answer first, second, third;
    fetch.fetch(url, this, into(&first));
    fetch.fetch(url, this, into(&second));
    QVERIFY(!first.came && !second.came);
    QVERIFY(fetch.localPath(url).isEmpty());
    QTRY_VERIFY(first.came && second.came);
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    QCOMPARE(second.path, first.path);
    QCOMPARE(fetch.localPath(url), first.path);
    fetch.fetch(url, this, into(&third));
    QVERIFY(!third.came);
    QTRY_VERIFY(third.came);
    QCOMPARE(third.path, first.path);
    QCOMPARE(fetchesOf(m_service, "/files/voice.ogg"), 1);

    QFile copy(first.path);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.read(4), QByteArray("OggS"));
    QVERIFY(copy.size() > 1000);
    const QFileInfo folder(fetch.folder());
    QCOMPARE(QFileInfo(first.path).absolutePath(), folder.absoluteFilePath());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(folder.permissions() & others, QFile::Permissions());
    QVERIFY(folder.permissions().testFlag(QFile::ExeOwner));
    QCOMPARE(QFileInfo(first.path).suffix(), QStringLiteral("ogg"));
}

void TestMediaFetch::refusesOtherSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("ftp") << "ftp://127.0.0.1/files/voice.ogg";
    QTest::newRow("file") << "file:///etc/hostname";
    QTest::newRow("plain path") << "/etc/hostname";
    QTest::newRow("empty") << "";
}

void TestMediaFetch::refusesOtherSchemes()
{
    QFETCH(QString, url);
    QVERIFY(m_service.clearRequests());
    LogCapture log;
    Answer answer;
    MediaFetch::instance().fetch(url, this, into(&answer));
    QVERIFY(!answer.came);
    QTRY_VERIFY(answer.came);
    QVERIFY(answer.path.isEmpty());
    QVERIFY(!answer.error.isEmpty());
    QVERIFY2(log.contains("MediaFetch: not playing"), qPrintable(log.lines().join('\n')));
    QTest::qWait(50);
    QCOMPARE(m_service.requests().size(), 0);
}

void TestMediaFetch::failedFetchLeavesNothingAndTriesAgain()
{
    MediaFetch &fetch = MediaFetch::instance();
    const QString url = m_service.baseUrl() + "/files/missing.mp4";
    const QDir folder(fetch.folder());
    const QStringList before = folder.entryList(QDir::Files);
    QVERIFY(m_service.clearRequests());
    LogCapture log;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        Answer answer;
        fetch.fetch(url, this, into(&answer));
        QTRY_VERIFY(answer.came);
        QVERIFY(answer.path.isEmpty());
        QVERIFY(!answer.error.isEmpty());
        QCOMPARE(folder.entryList(QDir::Files), before);
        QCOMPARE(fetchesOf(m_service, "/files/missing.mp4"), attempt);
    }
    QVERIFY(log.contains("MediaFetch: fetching " + url + " failed"));
}

void TestMediaFetch::goneContextHearsNothing()
{
    Answer answer;
    auto *context = new QObject;
    MediaFetch::instance().fetch(m_service.baseUrl() + "/files/clip.mp4", context, into(&answer));
    delete context;
    QTRY_VERIFY(
        !MediaFetch::instance().localPath(m_service.baseUrl() + "/files/clip.mp4").isEmpty());
    QTest::qWait(20);
    QVERIFY(!answer.came);
}

QTEST_MAIN(TestMediaFetch)
#include "tst_mediafetch.moc"
