#include "platform/iconfont/fontfile.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

#include <fontconfig/fontconfig.h>
// The FreeType part needs the main header first.
#include <fontconfig/fcfreetype.h>

#include <dlfcn.h>

namespace {
int facesRead = 0;
}

// Counts the font faces fontconfig reads for the font database, and reads
// them.
extern "C" FcPattern *FcFreeTypeQueryFace(const FT_Face face, const FcChar8 *file, unsigned int id,
                                          FcBlanks *blanks)
{
    using Query = FcPattern *(*)(const FT_Face, const FcChar8 *, unsigned int, FcBlanks *);
    static const auto query = reinterpret_cast<Query>(
        dlsym(dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD), "FcFreeTypeQueryFace"));
    ++facesRead;
    return query(face, file, id, blanks);
}

// The program's fonts added after loadFontDatabase, as start-up adds them:
// each is read once (a database that lists the system's fonts only when a
// font is first asked for reads every font added before then a second time),
// and each family resolves to itself.
class TestFontDatabase : public QObject
{
    Q_OBJECT

private slots:
    void programFontsRegisteredOnce();
};

void TestFontDatabase::programFontsRegisteredOnce()
{
    loadFontDatabase();
    const QStringList files {"tavo-font",        "OpenSans-Bold",   "OpenSans-Medium",
                             "OpenSans-Regular", "OpenSans-Italic", "DaysOne-Regular"};
    for (const QString &file : files)
        QVERIFY2(addApplicationFontFile(QStringLiteral(":/assets/fonts/%1.ttf").arg(file)) != -1,
                 qPrintable(file));

    for (const QString &family : QStringList {"Fontello", "Open Sans", "Days One"})
        QCOMPARE(QFontInfo(QFont(family)).family(), family);
    QFont bold(QStringLiteral("Open Sans"));
    bold.setBold(true);
    QVERIFY(QFontInfo(bold).bold());

    QCOMPARE(facesRead, int(files.size()));
}

QTEST_MAIN(TestFontDatabase)
#include "tst_fontdatabase.moc"
