#include "displayimage.h"

#include "api/downloader.h"
#include "core/globals.h"
#include "core/globals_tables.h"
#include "entities/imagedownloader.h"
#include "entities/jpgexif.h"
#include "platform/exif/jpegexifwriter.h"
#include "platform/widgets/busyspinner.h"
#include "selector.h"
#include "viewerfiles.h"
#include "widgets/eventfilters.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QCache>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace {

QCache<QString, QByteArray> &byteCache()
{
    QCache<QString, QByteArray> &cache = Globals::instance().tables().displayedImageBytes;
    if (cache.maxCost() != DisplayImage::ByteCacheBudgetKiB)
        cache.setMaxCost(DisplayImage::ByteCacheBudgetKiB);
    return cache;
}

int costOf(const QByteArray &bytes)
{
    return int(qMax<qint64>(1, (qint64(bytes.size()) + 1023) / 1024));
}

QString unableToSave()
{
    return DisplayImage::tr("Unable to save image");
}

QString errorSaving()
{
    return DisplayImage::tr("Error saving image");
}

} // namespace

DisplayImage::DisplayImage(const QString &url, qint64 userId, const QDateTime &date,
                           QWidget *parent)
    : FullScreenDisplayBase(userId, date, parent, true, true)
{
    buildCommon();
    m_imageId = url;
    connect(Globals::instance().imageDownloader(), &ImageDownloader::urlFinished, this,
            [this](const QString &finished, const QByteArray &bytes) {
                if (finished == m_imageId && !bytes.isEmpty())
                    cacheBytes(finished, bytes);
            });
    m_spinner->start();

    QPixmap pixmap;
    const QByteArray cached = cachedBytes(url);
    if (!cached.isEmpty()) {
        qDebug() << "DisplayImage::DisplayImage url" << ViewerFiles::urlForLog(url)
                 << "is cached, loading from cached data...";
        pixmap.loadFromData(cached);
        if (pixmap.isNull()) {
            byteCache().remove(url);
            qDebug() << "DisplayImage::DisplayImage pixmap loaded from cache is null, "
                        "downloading again...";
        }
    }
    if (pixmap.isNull()) {
        QPointer<DisplayImage> self(this);
        pixmap = Globals::instance().imageDownloader()->loadPixmap(
            url,
            [self](const QPixmap &loaded) {
                if (!self) {
                    qDebug() << "DisplayImage::DisplayImage downloading url succeed but parent "
                                "DisplayImage already destroyed";
                    return;
                }
                self->showPixmap(loaded);
                self->m_spinner->stop();
            },
            {},
            [self, url](QNetworkReply::NetworkError, const QString &error) {
                // The network's message names the address; its query may hold
                // a token.
                QString message = error;
                message.replace(url, ViewerFiles::urlForLog(url));
                if (!self) {
                    qDebug().noquote()
                        << QStringLiteral("DisplayImage::DisplayImage downloading url failed with "
                                          "network error '%1' but parent DisplayImage already "
                                          "destroyed")
                               .arg(message);
                    return;
                }
                self->m_selector->setText(tr("Error: %1").arg(message));
                self->m_selector->adjustSize();
                self->m_spinner->stop();
            });
    }
    if (!pixmap.isNull()) {
        showPixmap(pixmap);
        m_spinner->stop();
    }
    connect(this, &FullScreenDisplayBase::clicked, this, &QWidget::close);
    connect(this, &FullScreenDisplayBase::downloadSig, this, &DisplayImage::saveDownloaded);
}

DisplayImage::DisplayImage(const QPixmap &pixmap, const QString &id, QWidget *parent)
    : FullScreenDisplayBase(-1, QDateTime(), parent, false, true)
{
    buildCommon();
    m_imageId = id;
    m_selector->enableSelection();
    showPixmap(pixmap);
    // The handling never consumes the key: the gallery's own filters see it
    // too.
    installEventFilter(new EventFilter(this, QEvent::KeyPress, [this](QEvent *event) {
        handleKey(static_cast<QKeyEvent *>(event));
        return false;
    }));
    connect(m_selector, &Selector::editMode, this, &FullScreenDisplayBase::editMode);
    connect(this, &FullScreenDisplayBase::editMode, this, [this](bool editing) {
        if (editing)
            return;
        m_selector->clearSelection();
        update();
    });
}

void DisplayImage::buildCommon()
{
    m_selector = new Selector(this);
    m_selector->setStyleSheet(QStringLiteral("color: white;"));
    m_spinner = new BusySpinner(this, true, true);
    m_spinner->setColor(Qt::white);

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_selector);
    row->addStretch();
    row->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();
}

void DisplayImage::setImage(const QPixmap &pixmap, const QString &id)
{
    showPixmap(pixmap);
    m_imageId = id;
}

bool DisplayImage::isEditMode() const
{
    return m_selector->isEditing();
}

void DisplayImage::showPixmap(const QPixmap &pixmap)
{
    const qreal ratio = devicePixelRatioF();
    QSize available = size();
    if (qMin(available.width(), available.height()) > px30)
        available -= QSize(px20, px20);
    m_fullPixmap = pixmap;
    if (pixmap.isNull()) {
        m_shownPixmap = QPixmap();
        m_selector->clear();
        return;
    }
    QSize outer;
    const QSize shown = PixmapUtils::boundedSize(outer, pixmap.size(), QSize(), available);
    m_shownPixmap = pixmap.scaled(
        QSize(roundHalfAway(shown.width() * ratio), roundHalfAway(shown.height() * ratio)),
        Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_shownPixmap.setDevicePixelRatio(ratio);
    m_selector->setFixedSize(shown);
    m_selector->setPixmap(m_shownPixmap);
}

// Cache of downloaded bytes.

QByteArray DisplayImage::cachedBytes(const QString &url)
{
    const QByteArray *bytes = byteCache().object(url);
    return bytes ? *bytes : QByteArray();
}

void DisplayImage::cacheBytes(const QString &url, const QByteArray &bytes)
{
    byteCache().insert(url, new QByteArray(bytes), costOf(bytes));
}

void DisplayImage::clearByteCache()
{
    byteCache().clear();
}

bool DisplayImage::isKeyBusy() const
{
    return m_keyBusy;
}

// Saving the downloaded file.

void DisplayImage::saveDownloaded()
{
    // The viewer is gone by the time the bytes have come.
    const ViewerHooks viewerHooks = hooks();
    close();
    const QString name = ViewerFiles::cleanServiceFileName(m_fileName);
    const QString path
        = viewerHooks.saveFileName(this, tr("Save Image"), ViewerFiles::startPath(name),
                                   tr("Image Files (*.png *.jpg *.bmp);;All Files (*)"));
    if (path.isEmpty())
        return;
    const QByteArray bytes = cachedBytes(m_imageId);
    if (!bytes.isEmpty()) {
        if (!viewerHooks.writeFile(path, bytes).isEmpty()) {
            viewerHooks.information(this, unableToSave(), errorSaving());
            return;
        }
        ViewerFiles::rememberFolderOf(path);
        return;
    }
    // The picture came from the downloader's own cache: the file's bytes are
    // fetched again, and nothing is written unless they arrive.
    qDebug() << "DisplayImage::saveDownloaded no bytes kept for"
             << ViewerFiles::urlForLog(m_imageId) << ", downloading them again";
    auto *downloader = new Downloader;
    auto target = std::make_shared<QByteArray>();
    connect(downloader, &Downloader::finished, downloader, [downloader, target, path, viewerHooks] {
        downloader->deleteLater();
        if (downloader->errorCode() != QNetworkReply::NoError || target->isEmpty()
            || !viewerHooks.writeFile(path, *target).isEmpty()) {
            viewerHooks.information(nullptr, unableToSave(), errorSaving());
            return;
        }
        ViewerFiles::rememberFolderOf(path);
    });
    downloader->download(QUrl(m_imageId), target.get());
}

// Copy and save keys.

bool DisplayImage::isCropping(bool editing, const QRect &selection, const QSize &labelSize)
{
    return editing && selection != QRect(QPoint(0, 0), labelSize);
}

bool DisplayImage::cropping() const
{
    return isCropping(m_selector->isEditing(), m_selector->selectionRect(), m_selector->size());
}

QPixmap DisplayImage::pictureToKeep() const
{
    if (!cropping())
        return m_fullPixmap;
    return m_fullPixmap.copy(SelectorGeometry::cropRect(m_selector->selectionRect(),
                                                        m_selector->size(), m_fullPixmap.size()));
}

DisplayImage::SaveInfo DisplayImage::saveInfo(const QString &imageId, bool cropping,
                                              const QDateTime &now,
                                              const std::optional<JpgExif> &record)
{
    const QString format = QStringLiteral("ddMM_HHmm");
    const QString ownSoftware = QStringLiteral("Tavo %1").arg(Globals::versionWithOs());
    const QString fromNow = QStringLiteral("Tavo_") + now.toString(format);
    const QString verb
        = cropping ? QStringLiteral("cropped from ") : QStringLiteral("copied from ");
    if (imageId.isNull())
        return {now, ownSoftware, cropping ? QStringLiteral("cropped") : QStringLiteral("-"),
                fromNow};
    if (record) {
        const QString base = QStringLiteral("Tavo_") + record->dateTime.toString(format);
        return {record->dateTime, record->software, verb + base + QStringLiteral(" id=") + imageId,
                cropping ? base + QStringLiteral("_crop") : base};
    }
    return {now, ownSoftware, verb + fromNow, fromNow};
}

void DisplayImage::handleKey(QKeyEvent *event)
{
    if (m_keyBusy)
        return;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if ((event->key() == Qt::Key_C && control) || event->matches(QKeySequence::Copy))
        copyKey();
    else if ((event->key() == Qt::Key_S && control) || event->matches(QKeySequence::Save))
        saveKey();
}

void DisplayImage::copyKey()
{
    if (m_fullPixmap.isNull())
        return;
    m_keyBusy = true;
    hooks().copyToClipboard(pictureToKeep());
    close();
    m_keyBusy = false;
}

void DisplayImage::saveKey()
{
    if (m_fullPixmap.isNull())
        return;
    m_keyBusy = true;
    const bool crop = cropping();
    JpgExif found;
    std::optional<JpgExif> record;
    if (!m_imageId.isNull() && ImageDownloader::lookupUrlRecord(m_imageId, found))
        record = found;
    const SaveInfo info = saveInfo(m_imageId, crop, QDateTime::currentDateTime(), record);

    setBlockClose(true);
    const QString path
        = hooks().saveFileName(parentWidget(), tr("Save Image"),
                               ViewerFiles::startPath(ViewerFiles::cleanFileName(info.fileName)),
                               tr("Image Files (*.jpg);;All Files (*)"));
    setBlockClose(false);
    m_keyBusy = false;
    if (path.isEmpty()) {
        close();
        return;
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !pictureToKeep().save(&buffer, "JPG", 80)) {
        hooks().information(this, tr("Unable to save image to memory"),
                            tr("Error saving to buffer"));
        close();
        return;
    }
    buffer.close();
    if (buffer.open(QIODevice::ReadWrite) && buffer.seek(0))
        rewriteJpegExifTags(&buffer, info.dateTime, info.software, info.description);
    buffer.close();
    if (!hooks().writeFile(path, jpeg).isEmpty()) {
        hooks().information(this, unableToSave(), errorSaving());
        close();
        return;
    }
    ViewerFiles::rememberFolderOf(path);
    close();
}

// Mouse and painting.

QPoint DisplayImage::toSelector(const QPoint &pos) const
{
    return m_selector->mapFromParent(pos);
}

void DisplayImage::setCursorIfChanged(const QCursor &cursor)
{
    if (cursor.shape() != this->cursor().shape()) {
        setCursor(cursor);
        update();
    }
}

void DisplayImage::mousePressEvent(QMouseEvent *event)
{
    FullScreenDisplayBase::mousePressEvent(event);
    if (!m_selector->isEditing())
        return;
    m_selector->pressAt(toSelector(event->pos()));
    update();
}

void DisplayImage::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_selector->isEditing())
        return;
    const QPoint p = toSelector(event->pos());
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursorIfChanged(m_selector->cursorAt(p));
    } else if (m_selector->isDragging()) {
        m_selector->continueDrag(p);
        if (m_selector->dragCursor().shape() != cursor().shape())
            setCursor(m_selector->dragCursor());
        update();
    }
}

void DisplayImage::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (!m_selector->isEditing())
        return;
    m_selector->endDrag();
    update();
}

void DisplayImage::paintEvent(QPaintEvent *event)
{
    FullScreenDisplayBase::paintEvent(event);
    if (!m_selector->isEditing())
        return;
    QPainter painter(this);
    painter.translate(m_selector->pos());
    m_selector->drawHandles(painter);
}
