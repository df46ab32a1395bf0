#include "textbrowser.h"

#include "core/desktopopener.h"
#include "core/globals.h"
#include "entities/imagedownloader.h"

#include <QDebug>
#include <QPointer>
#include <QScrollBar>

#include <cmath>

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isOwnResource(const QUrl &url)
{
    return url.scheme() == QLatin1String("qrc")
        || (url.scheme().isEmpty() && url.path().startsWith(QLatin1String(":/")));
}

} // namespace

TextBrowser::TextBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setEnabled(false);
    verticalScrollBar()->setEnabled(false);
    setWordWrapMode(QTextOption::WordWrap);
    // Links open here, after a look at their scheme, not in Qt's handling
    // (which would open any scheme, local files included).
    setOpenExternalLinks(false);
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &TextBrowser::openLink);
    document()->setDocumentMargin(0);
}

void TextBrowser::openLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    if (isWebScheme(scheme) || scheme == QLatin1String("mailto")) {
        openInDesktop(link);
        return;
    }
    qWarning().noquote() << "TextBrowser: refused to open a link with the scheme"
                         << (scheme.isEmpty() ? QStringLiteral("(none)") : scheme);
}

int TextBrowser::contentHeight() const
{
    QTextDocument *content = document();
    content->setPageSize(QSizeF(width(), -1));
    const int height = int(std::ceil(content->size().height()));
    const QMargins margins = contentsMargins();
    return margins.top() + height + margins.bottom();
}

QSize TextBrowser::sizeHint() const
{
    return {QAbstractScrollArea::sizeHint().width(), contentHeight()};
}

void TextBrowser::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    setFixedHeight(contentHeight());
}

// Nothing scrolls or blinks here: the base classes' timers have no work.
void TextBrowser::timerEvent(QTimerEvent *)
{ }

QVariant TextBrowser::loadResource(int type, const QUrl &name)
{
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    const QString scheme = url.scheme().toLower();
    if (type == QTextDocument::ImageResource && m_imageLoading && isWebScheme(scheme))
        return loadWebImage(url);
    if (isOwnResource(url))
        return QTextBrowser::loadResource(type, name);
    qWarning().noquote() << "TextBrowser: refused to load a resource with the scheme"
                         << (scheme.isEmpty() ? QStringLiteral("(none)") : scheme);
    return {};
}

// Several browsers may show one picture: only the first to ask while it is
// downloaded waits for it; the others get it from the shared cache when they
// ask again. A browser gone before the picture arrives is not called.
QVariant TextBrowser::loadWebImage(const QUrl &url)
{
    ImageDownloader *downloader = Globals::instance().imageDownloader();
    const QString address = url.toString();
    if (downloader->isDownloading(address))
        return {};
    QPointer<TextBrowser> self(this);
    const QPixmap cached = downloader->loadPixmap(address, [self, url](const QPixmap &pixmap) {
        if (!self)
            return;
        self->document()->addResource(QTextDocument::ImageResource, url, pixmap);
        self->update();
    });
    if (cached.isNull())
        return {};
    return cached;
}
