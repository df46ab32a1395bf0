#include "lastfolder.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

QString LastFolder::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/lastFolder");
}

QUrl LastFolder::read()
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QFile file(filePath());
    if (file.open(QIODevice::ReadOnly)) {
        QDataStream stream(&file);
        QUrl url;
        stream >> url;
        if (stream.status() == QDataStream::Ok)
            m_lastRead = url;
    }
    return m_lastRead;
}

void LastFolder::write(const QUrl &url)
{
    if (url == m_lastRead)
        return;
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // Written through a temporary file: a full disk never leaves half a URL.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream stream(&file);
    stream << url;
    if (stream.status() == QDataStream::Ok)
        file.commit();
}
