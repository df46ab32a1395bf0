// The names of saved captures: "Tavo_ddMM_HHmm", counted within a minute,
// never an existing file; the folder made one level deep.

#include "capture_frame/capturefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using CaptureFiles::Failure;

namespace {

const QDateTime kWhen(QDate(2026, 12, 20), QTime(15, 7, 41));

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestCaptureFiles : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void folders();
};

void TestCaptureFiles::names_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("created");
    QTest::newRow("the first of a minute") << QStringList() << "png"
                                           << "Tavo_2012_1507.png"
                                           << "Tavo_2012_1507.png";
    QTest::newRow("the second") << QStringList {"Tavo_2012_1507.png"} << "png"
                                << "Tavo_2012_1507_2.png"
                                << "Tavo_2012_1507_2.png";
    QTest::newRow("the third") << QStringList {"Tavo_2012_1507.png", "Tavo_2012_1507_2.png"}
                               << "png"
                               << "Tavo_2012_1507_3.png"
                               << "Tavo_2012_1507_3.png";
    // The first was deleted, the second kept: the count points at the
    // second, which is taken, so the next number is used.
    QTest::newRow("a counted name that exists") << QStringList {"Tavo_2012_1507_2.png"} << "png"
                                                << "Tavo_2012_1507_2.png"
                                                << "Tavo_2012_1507_3.png";
    QTest::newRow("other minutes and types do not count")
        << QStringList {"Tavo_2012_1506.png", "Tavo_2012_1507.mp4", "Tavo_2012_1507.txt"} << "png"
        << "Tavo_2012_1507.png"
        << "Tavo_2012_1507.png";
    QTest::newRow("recordings count recordings")
        << QStringList {"Tavo_2012_1507.png", "Tavo_2012_1507.mp4"} << "mp4"
        << "Tavo_2012_1507_2.mp4"
        << "Tavo_2012_1507_2.mp4";
}

void TestCaptureFiles::names()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, suffix);
    QFETCH(QString, counted);
    QFETCH(QString, created);
    QTemporaryDir dir;
    for (const QString &name : existing)
        touch(dir.filePath(name));
    QCOMPARE(CaptureFiles::countedName(dir.path(), kWhen, suffix), dir.filePath(counted));
    Failure failure = Failure::File;
    const auto file = CaptureFiles::createNew(dir.path(), kWhen, suffix, &failure);
    QVERIFY(file);
    QCOMPARE(failure, Failure::None);
    QCOMPARE(file->fileName(), dir.filePath(created));
    QVERIFY(file->isOpen());
    // Nothing that was there was touched.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), existing.size() + 1);
}

void TestCaptureFiles::folders()
{
    QTemporaryDir dir;
    Failure failure = Failure::None;
    // One missing level is made.
    const QString folder = dir.filePath("shots");
    auto file = CaptureFiles::createNew(folder, kWhen, "png", &failure);
    QVERIFY(file);
    QCOMPARE(file->fileName(), folder + "/Tavo_2012_1507.png");
    // Two are not.
    QVERIFY(!CaptureFiles::createNew(dir.filePath("a/b"), kWhen, "png", &failure));
    QCOMPARE(failure, Failure::Folder);
    QVERIFY(!QDir(dir.filePath("a")).exists());
    // A folder where no file can be made.
    QVERIFY(!CaptureFiles::createNew("/proc", kWhen, "png", &failure));
    QCOMPARE(failure, Failure::File);
}

QTEST_APPLESS_MAIN(TestCaptureFiles)
#include "tst_capturefiles.moc"
