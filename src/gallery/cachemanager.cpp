#include "cachemanager.h"

#include "api/activatelinkapi.h"
#include "api/enqueueapirequest.h"
#include "api/shareimageapi.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "entities/imagedownloader.h"
#include "entities/user.h"

#include <QDebug>
#include <QVariantList>

#include <algorithm>

CacheManager::CacheManager(QObject *parent)
    : QObject(parent)
    , m_upload(new ShareImageAPI(this))
    , m_activate(new ActivateLinkAPI(this))
{
    ImagesProp::registerType();
    connect(m_upload, &ShareImageAPI::shareImageError, this, &CacheManager::shareApiError);
    connect(m_upload, &BaseAPI::finished, this, &CacheManager::onUploadFinished);
    connect(m_upload, &BaseAPI::error, this, &CacheManager::onUploadFailed);
    connect(m_upload, &BaseAPI::authenticationError, this, &CacheManager::onUploadFailed);
    connect(m_activate, &BaseAPI::error, this, [this] {
        emit shareApiError(QStringLiteral("ActivateLinkAPI error for link: ") + m_upload->hash());
    });
    connect(m_activate, &BaseAPI::finished, this, &CacheManager::loadingFinished);
}

CacheManager::~CacheManager()
{
    m_entries.clear();
}

QPixmap CacheManager::pixmap(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index].picture : QPixmap();
}

QString CacheManager::name(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index].prop.name : QString();
}

bool CacheManager::isCached(const QString &name, int index) const
{
    if (index < 0 || index >= m_entries.size())
        return false;
    const ImagesProp &prop = m_entries[index].prop;
    return prop.name == name && prop.dateTime.isValid();
}

QString CacheManager::link() const
{
    return m_upload->link();
}

QString CacheManager::localName(const QDateTime &when)
{
    return QStringLiteral("tavo-screen-%1.%2")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")), QStringLiteral("jpg"));
}

CacheManager::Entry CacheManager::makeEntry(const ImagesProp &prop, const QPixmap &picture)
{
    return Entry {prop, picture, m_nextSerial++};
}

void CacheManager::push(const QPixmap &pixmap, const QRect &rect)
{
    if (pixmap.isNull()) {
        qWarning() << "CacheManager::push not added!" << true;
        return;
    }
    qDebug() << "CacheManager::push()";
    const ImagesProp prop {localName(QDateTime::currentDateTime()), QString(), QDateTime()};
    m_entries.prepend(makeEntry(prop, pixmap.copy(rect)));
    trim();
    save();
}

void CacheManager::addPixmapToIndex(const QPixmap &pixmap, const QString &name, int index,
                                    const JpgExif &exif)
{
    if (index < 0 || pixmap.isNull()) {
        qWarning() << "CacheManager::addPixmapToIndex exif not added!" << pixmap.isNull() << index;
        return;
    }
    qDebug() << "CacheManager::addPixmapToIndex exif";
    // Padding beyond the capacity is trimmed away again at once.
    const int last = qMin(index, Capacity);
    while (m_entries.size() <= last)
        m_entries.append(makeEntry(ImagesProp(), QPixmap()));
    if (index < m_entries.size())
        m_entries[index] = makeEntry(ImagesProp {name, exif.software, exif.dateTime}, pixmap);
    trim();
    save();
}

void CacheManager::removeScreenShot(int index)
{
    qDebug() << "CacheManager::removeScreenShot";
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    save();
}

void CacheManager::clear()
{
    m_entries.clear();
}

void CacheManager::trim()
{
    while (m_entries.size() > Capacity)
        m_entries.removeLast();
}

QString CacheManager::userKey()
{
    return QString::number(Globals::instance().options()->currentUser().id());
}

void CacheManager::save()
{
    QVariantList row;
    row.reserve(2 * m_entries.size());
    for (const Entry &entry : qAsConst(m_entries)) {
        row.append(QVariant::fromValue(entry.prop));
        row.append(QVariant::fromValue(entry.picture));
    }
    qInfo() << "Saving cache...";
    CacheStorage::instance().saveDataAsync(CacheStorage::RecentScreenshots, row, userKey());
}

void CacheManager::load()
{
    QVariantList row
        = CacheStorage::instance().getData(CacheStorage::RecentScreenshots, userKey()).toList();
    m_entries.clear();
    if (row.size() % 2) {
        qWarning() << "CacheManager::load: dropping the unpaired last of" << row.size()
                   << "stored elements";
        row.removeLast();
    }
    for (int i = 0; i + 1 < row.size(); i += 2) {
        ImagesProp prop;
        if (row[i].userType() == qMetaTypeId<ImagesProp>())
            prop = row[i].value<ImagesProp>();
        else
            prop.name = row[i].toString();
        m_entries.append(makeEntry(prop, row[i + 1].value<QPixmap>()));
    }
    qInfo() << "Cache loaded";
}

// --- Uploads -----------------------------------------------------------------

void CacheManager::upload(const Entry &entry, bool shared, int batch)
{
    qDebug() << (shared ? "CacheManager::requestSharedLink" : "CacheManager::requestPrivateLink")
             << entry.prop.name << entry.prop.software << entry.prop.dateTime << entry.picture;
    m_sent.push_back(SentUpload {entry.serial, entry.prop.name, batch});
    enqueueApiRequest(m_upload, entry.prop.name, entry.picture, shared);
}

void CacheManager::requestSharedLink()
{
    if (!m_entries.isEmpty())
        upload(m_entries.first(), true, 0);
}

void CacheManager::requestPrivateLink()
{
    if (!m_entries.isEmpty())
        upload(m_entries.first(), false, 0);
}

bool CacheManager::uploadUnsent()
{
    // Padding entries have no picture to send.
    auto unsent = [](const Entry &entry) {
        bool isId = false;
        entry.prop.name.toLongLong(&isId);
        return !isId && !entry.picture.isNull();
    };
    // An entry whose upload is still on its way is not sent again: the
    // batch waits for that answer instead.
    auto inFlight = [this](const Entry &entry) {
        return std::find_if(m_sent.begin(), m_sent.end(), [&entry](const SentUpload &sent) {
            return sent.serial == entry.serial;
        });
    };
    // Counted first: an upload that cannot be sent is answered at once.
    const QList<Entry> entries = m_entries;
    m_pendingUploads = int(std::count_if(entries.cbegin(), entries.cend(), unsent));
    const int batch = ++m_batch;
    for (const Entry &entry : entries) {
        if (!unsent(entry))
            continue;
        const auto sent = inFlight(entry);
        if (sent != m_sent.end())
            sent->batch = batch;
        else
            upload(entry, false, batch);
    }
    return true;
}

CacheManager::SentUpload CacheManager::takeSent()
{
    if (m_sent.empty())
        return SentUpload {0, m_upload->fileName(), 0};
    const SentUpload sent = m_sent.front();
    m_sent.pop_front();
    return sent;
}

void CacheManager::countAnswer(const SentUpload &sent)
{
    if (sent.batch == 0 || sent.batch != m_batch || m_pendingUploads <= 0)
        return;
    if (--m_pendingUploads == 0) {
        m_pendingUploads = -1;
        emit reloadWebGallery();
    }
}

void CacheManager::onUploadFinished()
{
    const SentUpload sent = takeSent();
    const int id = m_upload->id();
    if (id != -1) {
        const QString idText = QString::number(id);
        if (sent.name != idText) {
            const JpgExif record {Globals::exifSoftware(), m_upload->created()};
            for (Entry &entry : m_entries) {
                if (entry.serial == sent.serial) {
                    entry.prop = ImagesProp {idText, record.software, record.dateTime};
                    break;
                }
            }
            ImageDownloader::storeUrlRecord(idText, record);
        }
    }
    countAnswer(sent);
    if (m_upload->isShared())
        enqueueApiRequest(m_activate, m_upload->hash());
    emit Globals::instance().screenGalleryUpdate(true);
}

void CacheManager::onUploadFailed()
{
    // The entry keeps its local name; the batch still comes to its end.
    countAnswer(takeSent());
}
