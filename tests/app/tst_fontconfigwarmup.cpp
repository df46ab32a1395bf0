#include "app/fontconfigwarmup.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>

// The warm-up must leave fontconfig's current configuration built, so that
// the program's first font call uses it instead of building another. The
// configuration files it read tell which run built it: the one named while
// the warm-up ran, not one named afterwards.
class TestFontConfigWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheCurrentConfiguration();

private:
    static QString writeConfig(const QTemporaryDir &dir, const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(
            QStringLiteral("<?xml version=\"1.0\"?>\n"
                           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                .arg(dir.filePath(QStringLiteral("fonts")), dir.filePath(QStringLiteral("cache")))
                .toUtf8());
        return path;
    }
};

void TestFontConfigWarmUp::buildsTheCurrentConfiguration()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = writeConfig(dir, QStringLiteral("before.conf"));
    const QString after = writeConfig(dir, QStringLiteral("after.conf"));
    QVERIFY(!before.isEmpty() && !after.isEmpty());

    qputenv("FONTCONFIG_FILE", QFile::encodeName(before));
    {
        FontConfigWarmUp warmUp;
        warmUp.finish();
        warmUp.finish(); // a second call has nothing left to wait for
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(after));

    QStringList read;
    FcStrList *files = FcConfigGetConfigFiles(nullptr);
    QVERIFY(files);
    while (FcChar8 *file = FcStrListNext(files))
        read << QFile::decodeName(reinterpret_cast<const char *>(file));
    FcStrListDone(files);
    QVERIFY2(read.contains(before), qPrintable(read.join(QLatin1Char(' '))));
    QVERIFY(!read.contains(after));
}

QTEST_GUILESS_MAIN(TestFontConfigWarmUp)
#include "tst_fontconfigwarmup.moc"
