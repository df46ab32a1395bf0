#include "galleryitems.h"

#include "recordingname.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace GalleryItems {

bool isServiceId(const QString &id)
{
    bool ok = false;
    const qlonglong value = id.toLongLong(&ok);
    return ok && value > 0 && !id.startsWith(QLatin1Char('+')) && id == QString::number(value);
}

QList<DrawImg> usableEntries(const QList<DrawImg> &entries)
{
    QList<DrawImg> usable;
    for (const DrawImg &entry : entries) {
        if (isServiceId(entry.id))
            usable.append(entry);
        else
            qWarning() << "gallery: an entry without a usable id is left out";
    }
    return usable;
}

QMap<QDateTime, QString> scanLocalVideos(const QString &folder)
{
    QMap<QDateTime, QString> videos;
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return videos;
    const QString prefix = dir.canonicalPath() + QLatin1Char('/');
    const QFileInfoList files
        = dir.entryInfoList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Time);
    const int year = QDate::currentDate().year();
    for (const QFileInfo &file : files) {
        if (!RecordingName::isListed(file.fileName()))
            continue;
        QDateTime date = file.birthTime();
        if (!date.isValid())
            date = file.lastModified();
        if (!date.isValid())
            date = RecordingName::date(file.fileName(), year);
        if (!date.isValid())
            continue;
        while (videos.contains(date))
            date = date.addMSecs(1);
        videos.insert(date, prefix + file.fileName());
    }
    return videos;
}

QList<Item> merge(const QList<DrawImg> &entries, const QMap<QDateTime, QString> &videos)
{
    QList<Item> items;
    for (const DrawImg &entry : entries)
        items.append({false, entry.id, entry.url, QString(), entry.created});
    for (auto it = videos.cbegin(); it != videos.cend(); ++it)
        items.append({true, QString(), QString(), it.value(), it.key()});
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.created > b.created; });
    return items;
}

QString deleteQuestion(int count, int category)
{
    const char *singular = category == 1 ? "screenshot" : category == 2 ? "video" : "element";
    const char *plural = category == 1 ? "screenshots" : category == 2 ? "videos" : "elements";
    if (count == 1)
        return QCoreApplication::translate("ScreenshotsVideoForm", "Delete a %2?")
            .arg(QCoreApplication::translate("ScreenshotsVideoForm", singular));
    return QCoreApplication::translate("ScreenshotsVideoForm", "Delete %1 %2?")
        .arg(count)
        .arg(QCoreApplication::translate("ScreenshotsVideoForm", plural));
}

} // namespace GalleryItems
