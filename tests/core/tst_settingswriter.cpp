// The settings file written off the caller's thread: what is given is seen at
// once, reaches the file in order, survives a failed write, and the caller
// never waits for the file.
#include "core/settingswriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The file as it is on the disk: the process's QSettings objects share what
// they hold in memory, written or not.
QSettings::SettingsMap onDisk(const QString &fileName)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.conf"));
    if (QFile::exists(fileName) && !QFile::copy(fileName, copy))
        qFatal("cannot copy %s", qPrintable(fileName));
    QSettings file(copy, QSettings::IniFormat);
    QSettings::SettingsMap map;
    for (const QString &key : file.allKeys())
        map.insert(key, file.value(key));
    return map;
}

} // namespace

class TestSettingsWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void givenValuesAreSeenAtOnceAndWrittenInOrder();
    void callerDoesNotWaitForTheFile();
    void failedWriteIsLoggedAndKept();
    void stoppedWriterWritesAtOnce();

private:
    static QString fileName() { return QSettings().fileName(); }
};

void TestSettingsWriter::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("WriterTest"));
    QCoreApplication::setApplicationName(QStringLiteral("Writer"));
}

void TestSettingsWriter::init()
{
    QSettings().clear();
    QSettings().sync();
}

void TestSettingsWriter::givenValuesAreSeenAtOnceAndWrittenInOrder()
{
    QSettings().setValue(QStringLiteral("Group/kept"), QStringLiteral("before"));
    QSettings().setValue(QStringLiteral("Group/gone"), 1);

    SettingsWriter writer;
    SettingsWriter::Values batch;
    batch.put(QStringLiteral("Group/a"), 1);
    batch.put(QStringLiteral("Group/a"), 2);
    batch.drop(QStringLiteral("Group/gone"));
    batch.put(QStringLiteral("Group/rect"), QRect(1, 2, 3, 4));
    writer.write(batch);
    writer.setValue(QStringLiteral("b"), QStringLiteral("text"));
    writer.remove(QStringLiteral("b"));
    writer.setValue(QStringLiteral("b"), QStringLiteral("again"));

    // Seen at once, whether written yet or not; what was not given is the
    // file's.
    QCOMPARE(writer.value(QStringLiteral("Group/a")).toInt(), 2);
    QVERIFY(!writer.contains(QStringLiteral("Group/gone")));
    QCOMPARE(writer.value(QStringLiteral("Group/gone"), 7).toInt(), 7);
    QCOMPARE(writer.value(QStringLiteral("b")).toString(), QStringLiteral("again"));
    QCOMPARE(writer.value(QStringLiteral("Group/kept")).toString(), QStringLiteral("before"));
    QVERIFY(!writer.contains(QStringLiteral("never")));

    writer.flush();
    const QSettings::SettingsMap file = onDisk(fileName());
    QCOMPARE(file.value(QStringLiteral("Group/a")).toInt(), 2);
    QVERIFY(!file.contains(QStringLiteral("Group/gone")));
    QCOMPARE(file.value(QStringLiteral("Group/rect")).toRect(), QRect(1, 2, 3, 4));
    QCOMPARE(file.value(QStringLiteral("b")).toString(), QStringLiteral("again"));
    QCOMPARE(file.value(QStringLiteral("Group/kept")).toString(), QStringLiteral("before"));
}

void TestSettingsWriter::callerDoesNotWaitForTheFile()
{
    // Another holder of the file's lock stands for a disk that takes its
    // time: the caller goes on, and the change lands once the lock is free.
    QLockFile lock(fileName() + QStringLiteral(".lock"));
    QVERIFY(lock.tryLock(0));
    SettingsWriter writer;
    writer.setValue(QStringLiteral("slow"), 42);
    writer.setValue(QStringLiteral("slower"), 43);
    QCOMPARE(writer.value(QStringLiteral("slower")).toInt(), 43);
    QVERIFY(!onDisk(fileName()).contains(QStringLiteral("slow")));
    lock.unlock();
    writer.flush();
    const QSettings::SettingsMap file = onDisk(fileName());
    QCOMPARE(file.value(QStringLiteral("slow")).toInt(), 42);
    QCOMPARE(file.value(QStringLiteral("slower")).toInt(), 43);
}

void TestSettingsWriter::failedWriteIsLoggedAndKept()
{
    // A file where the settings' folder goes: the file cannot be written.
    QCoreApplication::setOrganizationName(QStringLiteral("WriterBlocked"));
    const auto restore
        = qScopeGuard([] { QCoreApplication::setOrganizationName(QStringLiteral("WriterTest")); });
    const QString folder = QFileInfo(fileName()).absolutePath();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsWriter writer;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Settings: cannot write .*Writer")));
    writer.setValue(QStringLiteral("first"), 1);
    writer.flush();
    QCOMPARE(writer.value(QStringLiteral("first")).toInt(), 1);
    QVERIFY(!QFileInfo::exists(fileName()));

    // Once the file can be written, the next change takes the first along.
    QVERIFY(blocker.remove());
    writer.setValue(QStringLiteral("second"), 2);
    writer.flush();
    const QSettings::SettingsMap file = onDisk(fileName());
    QCOMPARE(file.value(QStringLiteral("first")).toInt(), 1);
    QCOMPARE(file.value(QStringLiteral("second")).toInt(), 2);
}

void TestSettingsWriter::stoppedWriterWritesAtOnce()
{
    SettingsWriter writer;
    writer.setValue(QStringLiteral("beforeStop"), 1);
    writer.stop();
    QCOMPARE(onDisk(fileName()).value(QStringLiteral("beforeStop")).toInt(), 1);
    writer.setValue(QStringLiteral("afterStop"), 2);
    QCOMPARE(onDisk(fileName()).value(QStringLiteral("afterStop")).toInt(), 2);
    writer.stop();
}

QTEST_GUILESS_MAIN(TestSettingsWriter)
#include "tst_settingswriter.moc"
