#include "fontfile.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>

int addApplicationFontFile(const QString &fileName)
{
    const QResource resource(fileName);
    // Resources are compiled into the program and never unloaded, so the
    // database may hold on to their bytes.
    if (resource.isValid() && resource.data()
        && resource.compressionAlgorithm() == QResource::NoCompression)
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char *>(resource.data()), int(resource.size())));
    return QFontDatabase::addApplicationFont(fileName);
}

void loadFontDatabase()
{
    // Constructing the database object is what fills it.
    const QFontDatabase database;
    Q_UNUSED(database)
}

int registerIconFont()
{
    loadFontDatabase();
    return addApplicationFontFile(QStringLiteral(":/assets/fonts/tavo-font.ttf"));
}
