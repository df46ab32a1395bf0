#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <unistd.h>

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void levelsAreMapped();
    void appendsToExistingFile();
    void rotatesAtFiveMebibytes();
    void stderrAfterHandlerRemoved();
    void cleanupTestCase();

private:
    static QByteArray readLog()
    {
        QFile f(logFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString m_dir;
};

void TestLogging::initTestCase()
{
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName("Tavo");
    m_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(m_dir.startsWith(QDir::homePath()) || qEnvironmentVariableIsSet("XDG_DATA_HOME"));
    QDir(m_dir).removeRecursively();
    QFile old(logFilePath());
    QVERIFY(QDir().mkpath(m_dir));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier process\n");
    old.close();
    setupLogging();
}

void TestLogging::levelsAreMapped()
{
    qDebug("d-line");
    qInfo("i-line");
    qWarning("w-line");
    qCritical("c-line");
    const QByteArray log = readLog();
    QVERIFY(log.contains("[log] [debug] d-line"));
    QVERIFY(log.contains("[log] [info] i-line"));
    QVERIFY(log.contains("[log] [warning] w-line"));
    QVERIFY(log.contains("[log] [error] c-line"));
    // The message text only: no source context.
    QVERIFY(!log.contains("tst_logging.cpp"));
}

void TestLogging::appendsToExistingFile()
{
    QVERIFY(readLog().startsWith("earlier process\n"));
}

void TestLogging::rotatesAtFiveMebibytes()
{
    const QString line(1000, QLatin1Char('x'));
    // About 22 MiB: enough for four rotations.
    for (int i = 0; i < 23000; ++i)
        qDebug("%s", qPrintable(line));
    QDir dir(m_dir);
    const QStringList files = dir.entryList({"logs*.txt"}, QDir::Files, QDir::Name);
    QCOMPARE(files, QStringList({"logs.1.txt", "logs.2.txt", "logs.3.txt", "logs.txt"}));
    for (const QString &f : files)
        QVERIFY(QFileInfo(dir.filePath(f)).size() <= qint64(kLogFileMaxBytes));
    QVERIFY(!readLog().contains("earlier process"));
}

void TestLogging::stderrAfterHandlerRemoved()
{
    qInstallMessageHandler(nullptr);
    const QString capture = QDir(m_dir).filePath("stderr.txt");
    fflush(stderr);
    const int saved = dup(2);
    FILE *f = fopen(QFile::encodeName(capture).constData(), "w");
    QVERIFY(f);
    dup2(fileno(f), 2);
    qWarning("Globals::closing runtime db...");
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    fclose(f);
    QFile out(capture);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(out.readAll().contains("Globals::closing runtime db..."));
    QVERIFY(!readLog().contains("Globals::closing runtime db..."));
}

void TestLogging::cleanupTestCase()
{
    QDir(m_dir).removeRecursively();
}

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
