#include "attachwidget.h"

#include "api/baseapi.h"
#include "entities/requests/commentcreateattachmentapi.h"
#include "widgets/fontellobutton.h"
#include "widgets/uimetrics.h"

#include <QDebug>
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
    if (plain)
        connect(m_cross, &QPushButton::clicked, this, &AttachWidget::cancel);
    else
        connect(m_cross, &QPushButton::clicked, this, [this] {
            hide();
            emit cancelled();
        });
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

void AttachWidget::setCaption(const QString &)
{
}

QString AttachWidget::caption() const
{
    return QString();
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
