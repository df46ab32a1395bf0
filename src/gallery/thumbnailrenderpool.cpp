#include "gallery/thumbnailrenderpool.h"

#include "core/backgroundpriority.h"
#include "core/globals.h"
#include "core/globals_tables.h"
#include "gallery/thumbnaildiskcache.h"
#include "gallery/thumbnailnotifier.h"
#include "gallery/thumbnailtables.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

namespace {

bool isGuiThread()
{
    return QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

ThumbnailRenderPool &ThumbnailRenderPool::shared()
{
    return Globals::instance().tables().thumbnailRenderer;
}

ThumbnailRenderPool::ThumbnailRenderPool()
{
    m_pool.setMaxThreadCount(2);
}

ThumbnailRenderPool::~ThumbnailRenderPool()
{
    m_pool.waitForDone();
}

ThumbnailNotifier *ThumbnailRenderPool::notifier()
{
    prepareNotifier();
    return m_notifier.get();
}

bool ThumbnailRenderPool::find(const QString &key, QImage &image)
{
    QMutexLocker lock(&m_mutex);
    const QImage *found = m_thumbs.object(key);
    if (!found)
        return false;
    if (found->isNull()) {
        m_thumbs.remove(key);
        return false;
    }
    image = *found;
    return true;
}

void ThumbnailRenderPool::store(const QString &key, const QImage &image)
{
    if (ThumbnailTables::shared().isBusy() || image.isNull())
        return;
    QMutexLocker lock(&m_mutex);
    m_thumbs.insert(key, new QImage(image), int(qMin<qint64>(image.sizeInBytes(), INT_MAX)));
}

void ThumbnailRenderPool::clear()
{
    QMutexLocker lock(&m_mutex);
    m_thumbs.clear();
}

void ThumbnailRenderPool::setBudget(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_thumbs.setMaxCost(int(qMin<qint64>(bytes, INT_MAX)));
}

void ThumbnailRenderPool::queue(const QString &key, const QString &tableKey,
                                const QString &idOrPath, const QSize &size, bool playIcon)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_rendering.contains(key))
            return;
        m_rendering.insert(key);
    }
    prepareNotifier();
    m_pool.start([this, key, tableKey, idOrPath, size, playIcon] {
        BackgroundPriority::lowerCurrentThread();
        ThumbnailTables &tables = ThumbnailTables::shared();
        const QString path = tables.path(tableKey);
        QFile file(path);
        if (!path.isEmpty() && !tables.isBusy() && file.open(QIODevice::ReadOnly)) {
            QBuffer buffer;
            buffer.setData(file.readAll());
            file.close();
            buffer.open(QIODevice::ReadOnly);
            QString error = ThumbnailDiskCache::damageOf(buffer.data());
            QImage image;
            if (error.isEmpty()) {
                QImageReader reader(&buffer);
                image = render(reader, size, playIcon, &error);
            }
            if (image.isNull())
                ThumbnailDiskCache::dropDamaged(tableKey, path, error);
            else
                store(key, image);
        }
        {
            QMutexLocker lock(&m_mutex);
            m_rendering.remove(key);
        }
        m_notifier->notifyRendered(key, idOrPath, playIcon);
    });
}

void ThumbnailRenderPool::renderBytes(const QString &key, const QString &id,
                                      const QByteArray &bytes, const QSize &size)
{
    prepareNotifier();
    m_pool.start([this, key, id, bytes, size] {
        BackgroundPriority::lowerCurrentThread();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QImage image = render(reader, size, false);
        if (!image.isNull())
            store(key, image);
        m_notifier->notifyRendered(key, id, false);
    });
}

void ThumbnailRenderPool::waitForDone()
{
    m_pool.waitForDone();
}

void ThumbnailRenderPool::prepareNotifier()
{
    std::call_once(m_notifierPrepared, [this] {
        m_notifier = std::make_unique<ThumbnailNotifier>();
        if (QCoreApplication *application = QCoreApplication::instance()) {
            m_notifier->moveToThread(application->thread());
            QObject::connect(application, &QObject::destroyed, m_notifier.get(),
                             [this] { waitForDone(); });
        }
    });
}

QImage ThumbnailRenderPool::render(QImageReader &reader, const QSize &requested, bool playIcon,
                                   QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (isGuiThread()) {
        qWarning() << "CacheThumbnails::renderThumb refused on the GUI thread";
        return fail(QStringLiteral("not rendered on the GUI thread"));
    }
    const QSize source = reader.size();
    if (!source.isValid() || source.isEmpty())
        return fail(QStringLiteral("no picture: ") + reader.errorString());
    if (!ThumbnailDecodeLimit::fits(source))
        return fail(QStringLiteral("picture of %1 x %2 too large")
                        .arg(source.width())
                        .arg(source.height()));
    int w = requested.width();
    int h = requested.height();
    if (w <= 0 || h <= 0)
        return fail(QStringLiteral("empty size"));
    if (source.width() < w)
        w = h = source.width();
    if (source.height() < h)
        w = h = source.height();
    // Scaled to cover the w x h box.
    QSize scaled;
    if (source.width() < source.height())
        scaled = QSize(w, qMax(1, qRound(double(source.height()) * w / source.width())));
    else
        scaled = QSize(qMax(1, qRound(double(source.width()) * h / source.height())), h);
    reader.setScaledSize(scaled);
    const QImage picture = reader.read();
    if (picture.isNull())
        return fail(QStringLiteral("cannot decode: ") + reader.errorString());

    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QPoint((w - 1) / 2 - (picture.width() - 1) / 2, (h - 1) / 2 - (picture.height() - 1) / 2),
        picture);
    if (playIcon) {
        QSvgRenderer icon(QStringLiteral(":/assets/images/playIcon.svg"));
        const int bw = qRound(w * 0.25);
        const int bh = qRound(h * 0.25);
        const QSizeF iconSize = icon.defaultSize();
        if (icon.isValid() && iconSize.height() > 0) {
            const double iw = iconSize.width() * bh / iconSize.height();
            const QRectF box((w - 1) / 2 - (bw - 1) / 2, (h - 1) / 2 - (bh - 1) / 2, bw, bh);
            icon.render(&painter, QRectF(box.x(), box.y(), qMin<double>(iw, bw), bh));
        }
    }
    painter.end();
    return out;
}
