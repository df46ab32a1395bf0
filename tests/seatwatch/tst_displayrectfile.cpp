#include "displayrectfile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace InputEventRecord;

class TestDisplayRectFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsWhatTavoWrites();
    void missingFileReadsNothingUntilItAppears();
    void unusableFilesReadNothing_data();
    void unusableFilesReadNothing();
    void fifoNeverBlocks();

private:
    void write(const QByteArray &bytes);
    void writeRect(const DisplayRect &rect)
    {
        write(QByteArray(reinterpret_cast<const char *>(&rect), int(sizeof rect)));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestDisplayRectFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = QString::fromStdString(virtualDisplayKeyIn(m_dir->path().toStdString()));
}

// As tavo writes it: the whole file replaced at once.
void TestDisplayRectFile::write(const QByteArray &bytes)
{
    QSaveFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

void TestDisplayRectFile::readsWhatTavoWrites()
{
    DisplayRectFile reader(m_path.toStdString());
    writeRect(DisplayRect {-1280, -10, 1919, 1079});
    auto rect = reader.read();
    QVERIFY(rect);
    QCOMPARE(rect->left, -1280);
    QCOMPARE(rect->top, -10);
    QCOMPARE(rect->right, 1919);
    QCOMPARE(rect->bottom, 1079);

    writeRect(DisplayRect {0, 0, 3199, 1199});
    rect = reader.read();
    QVERIFY(rect);
    QCOMPARE(rect->right, 3199);
    QCOMPARE(rect->bottom, 1199);
}

void TestDisplayRectFile::missingFileReadsNothingUntilItAppears()
{
    DisplayRectFile reader(m_path.toStdString());
    QVERIFY(!reader.read());
    writeRect(DisplayRect {0, 0, 799, 599});
    QCOMPARE(reader.read()->right, 799);
    QVERIFY(QFile::remove(m_path));
    QVERIFY(!reader.read());
}

void TestDisplayRectFile::unusableFilesReadNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty") << "empty";
    QTest::newRow("short") << "short";
    QTest::newRow("long") << "long";
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("directory") << "directory";
}

void TestDisplayRectFile::unusableFilesReadNothing()
{
    QFETCH(QString, kind);
    const DisplayRect good {0, 0, 1279, 1023};
    const QByteArray bytes(reinterpret_cast<const char *>(&good), int(sizeof good));
    if (kind == "empty")
        write(QByteArray());
    else if (kind == "short")
        write(bytes.left(8));
    else if (kind == "long")
        write(bytes + bytes);
    else if (kind == "directory")
        QVERIFY(QDir().mkdir(m_path));
    else if (kind == "link") {
        const QString target = m_dir->filePath("elsewhere");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(QFile::link(target, m_path));
    }
    DisplayRectFile reader(m_path.toStdString());
    QVERIFY(!reader.read());
}

void TestDisplayRectFile::fifoNeverBlocks()
{
    QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
    DisplayRectFile reader(m_path.toStdString());
    QVERIFY(!reader.read()); // returns at once: nobody writes the FIFO
}

QTEST_GUILESS_MAIN(TestDisplayRectFile)
#include "tst_displayrectfile.moc"
