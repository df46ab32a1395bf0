#include "attachwidget.h"

#include "api/baseapi.h"
#include "commenteditorgraphics.h"
#include "core/globals.h"
#include "core/settings.h"
#include "entities/imagedownloader.h"
#include "entities/requests/commentcreateattachmentapi.h"
#include "interactiveviewer.h"
#include "widgets/fontellobutton.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>

namespace {

const QColor kButtonColor(0x59, 0x59, 0x59);
const QColor kButtonHover(0xec, 0xec, 0xec);
constexpr int kProgressScale = 1000;

int columnWidth()
{
    return scaledPx(915) + 2 * scaledPx(20) - 2 * scaledPx(38);
}

} // namespace

AttachWidget::AttachWidget(const QString &fileName, QPointer<CommentCreateAttachmentAPI> request,
                           QWidget *parent, bool plain)
    : QFrame(parent)
    , m_progress(new QProgressBar(this))
    , m_request(std::move(request))
    , m_tileWidth(columnWidth() - scaledPx(10))
    , m_cross(new FontelloButton(Fontello::Cross, scaledPx(32), this, false, kButtonColor,
                                 kButtonHover, kButtonColor))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFixedWidth(m_tileWidth);
    m_cross->setFontSize(scaledPx(8));
    m_progress->setFormat(QStringLiteral(" ") + fileName);
    m_progress->setTextVisible(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_cross);
    row->addWidget(m_progress);
    if (plain) {
        connect(m_cross, &QPushButton::clicked, this, &AttachWidget::cancel);
    } else {
        m_preview = new InteractiveViewer(this);
        row->addWidget(m_preview, 1, Qt::AlignCenter);
        m_preview->hide();
        connect(m_preview, &InteractiveViewer::lostFocus, this, &AttachWidget::lostFocus);
        connect(m_preview, &InteractiveViewer::textChanged, this, &AttachWidget::textChanged);
        connect(m_preview->graphics(), &CommentEditorGraphics::closed, this, [this] {
            hide();
            emit hided(m_preview->text());
        });
        m_preview->installEventFilter(this);
        connect(m_cross, &QPushButton::clicked, this, [this] {
            hide();
            emit cancelled();
        });
    }
    if (m_request)
        connect(m_request, &BaseAPI::uploadProgress, this, &AttachWidget::uploadProgress);
}

AttachWidget::~AttachWidget()
{
    if (!m_request)
        return;
    qInfo() << "~AttachWidget: uploading aborted";
    m_request->abort();
}

void AttachWidget::setTileWidth(int width)
{
    m_tileWidth = width;
}

void AttachWidget::setCaption(const QString &caption)
{
    if (m_preview)
        m_preview->setText(caption);
}

QString AttachWidget::caption() const
{
    return m_preview ? m_preview->text() : QString();
}

bool AttachWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_preview && event->type() == QEvent::Show) {
        m_cross->hide();
        m_progress->hide();
        return true;
    }
    if (watched == m_preview && event->type() == QEvent::Resize)
        setFixedHeight(m_preview->sizeHint().height());
    return QFrame::eventFilter(watched, event);
}

void AttachWidget::updateVideo(const QString &url, const QString &thumbUrl, const QString &baseName)
{
    if (!m_preview)
        return;
    CommentEditorGraphics *picture = m_preview->graphics();
    picture->setVideoUrl(url);
    if (!baseName.isEmpty()) {
        picture->showPlayIcon();
        picture->setBaseName(baseName);
    }
    const QMetaObject::Connection shown
        = connect(this, &AttachWidget::pixmapDownloaded, this, &AttachWidget::setupPixmap);
    const QPointer<AttachWidget> self(this);
    const QPixmap cached = Globals::instance().imageDownloader()->loadPixmap(
        thumbUrl, [self](const QPixmap &pixmap) {
            if (!self || pixmap.isNull())
                return;
            qDebug() << "AttachWidget::pixmapDownloaded" << self.data();
            emit self->pixmapDownloaded(pixmap);
        });
    if (!cached.isNull()) {
        disconnect(shown);
        setupPixmap(cached);
    }
}

QSize AttachWidget::previewSize(const QSize &picture, int scalePercent)
{
    const double f = scalePercent / 100.0;
    const int a = 11 * columnWidth() / 16;
    const int e = qRound(100 * interfaceScale);
    const double ratio = picture.height() > 0 ? double(picture.width()) / picture.height() : 1.0;
    int w = int(picture.width() * f);
    int h = int(picture.height() * f);
    if (w > h) {
        if (w > a) {
            w = a;
            h = int(a / ratio);
        } else if (w < e) {
            w = e;
            h = e;
        }
    } else if (w > a) {
        w = a;
        h = int(a / ratio);
    } else {
        w = qMax(w, e);
    }
    return QSize(w, h);
}

int AttachWidget::minimumTileHeight(int previewHeight)
{
    return qRound((previewHeight + scaledPx(10)) * double(baseFontPixelSize) / 15);
}

void AttachWidget::setupPixmap(const QPixmap &pixmap)
{
    if (!m_preview || pixmap.isNull())
        return;
    const QSize size = previewSize(pixmap.size(), Settings::startupScaleFactor());
    setMinimumHeight(minimumTileHeight(size.height()));
    CommentEditorGraphics *picture = m_preview->graphics();
    const int side = qMin(size.width() / 2, scaledPx(100));
    picture->updatePlayIcon(QSize(side, side));
    picture->setImage(PixmapUtils::avatarPixmap(pixmap, size, size, 0, 0,
                                                m_preview->devicePixelRatioF(), Qt::transparent));
    m_preview->setMinimumSize(size);
    setMinimumWidth(m_tileWidth);
    m_preview->show();
}

QSize AttachWidget::sizeHint() const
{
    return QSize(m_tileWidth, QFrame::sizeHint().height());
}

void AttachWidget::uploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    m_progress->setMaximum(kProgressScale);
    m_progress->setValue(bytesTotal > 0 ? int(qBound<qlonglong>(0, bytesSent, bytesTotal)
                                              * kProgressScale / bytesTotal)
                                        : 0);
}

void AttachWidget::setUploadFinished(const QString &)
{
    m_progress->setMaximum(100);
    m_progress->setValue(100);
}

void AttachWidget::cancel()
{
    hide();
    emit cancelled();
    close();
}
