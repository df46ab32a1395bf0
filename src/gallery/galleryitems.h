#pragma once

#include "api/drawimg.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// The items of the gallery and how they are found and ordered, free of
// widgets so that workers may run them.
namespace GalleryItems {

// One tile's worth: a screenshot of the service or a local recording. Only
// recordings found by the folder scan carry a file path.
struct Item
{
    bool recording = false;
    QString id; // screenshots: the service's id
    QString url; // screenshots: the picture's address
    QString path; // recordings: the file
    QDateTime created;
};

// Whether the service gave a usable id: a positive decimal number.
bool isServiceId(const QString &id);
// The service's entries that have such an id, in the reply's order.
QList<DrawImg> usableEntries(const QList<DrawImg> &entries);
// The recordings of folder by date (file birth, modification time, else the
// date in the name), one per key: equal dates move on by a millisecond.
// Names with fewer than two parts are no recordings of this program.
QMap<QDateTime, QString> scanLocalVideos(const QString &folder);
// Screenshots and recordings, newest first; among equal times the
// screenshots in the reply's order, then the recordings.
QList<Item> merge(const QList<DrawImg> &entries, const QMap<QDateTime, QString> &videos);
// The question before a deletion of count items of the view category.
QString deleteQuestion(int count, int category);

} // namespace GalleryItems
