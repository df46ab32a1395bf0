#include "capturegallerystrip.h"

#include "capture_frame/screenshotsview.h"
#include "gallery/cachemanager.h"
#include "widgets/eventfilters.h"
#include "widgets/styledwidget.h"
#include "widgets/styledwidget2.h"
#include "widgets/uimetrics.h"

#include <QHBoxLayout>
#include <QTimer>

CaptureGalleryStrip::CaptureGalleryStrip(QWidget *window, CursorSource cursor)
    : QObject(window)
    , m_cursor(std::move(cursor))
    , m_strip(new StyledWidget(window))
    , m_opener(new StyledWidget2(window))
{
    m_strip->setObjectName(QStringLiteral("screenshotsGallery"));
    m_strip->setStyleSheet(
        QStringLiteral("#screenshotsGallery { background-color: rgba(0,0,0,0.01); }"));
    m_strip->setCursor(Qt::ArrowCursor);
    m_strip->setContentsMargins(0, 0, 0, 0);
    m_strip->setMouseTracking(true);
    auto *layout = new QHBoxLayout(m_strip);
    layout->setSpacing(px2);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ScreenshotsView(m_strip);
    layout->addStretch(1);
    layout->addWidget(m_view, 32);
    layout->addStretch(1);
    m_strip->setFixedHeight(px100 + px20);
    m_strip->hide();

    m_opener->setObjectName(QStringLiteral("openGallery"));
    m_opener->setStyleSheet(QStringLiteral("#openGallery { background-color: rgba(0,0,0,0.01); }"));
    m_opener->setFixedHeight(px5);
    m_opener->hide();

    m_opener->installEventFilter(new EventFilter(m_opener, QEvent::Enter, [this](QEvent *) {
        open();
        return false;
    }));
    m_strip->installEventFilter(new EventFilter(m_strip, QEvent::Leave, [this](QEvent *) {
        QTimer::singleShot(HideDelayMs, m_strip, [this] { closeUnlessPointed(); });
        return false;
    }));
}

QWidget *CaptureGalleryStrip::strip() const
{
    return m_strip;
}

QWidget *CaptureGalleryStrip::opener() const
{
    return m_opener;
}

void CaptureGalleryStrip::place(const QRect &area)
{
    const int n = m_view->count();
    m_view->setFixedSize(n * (px100 + px2) + px10, px100 + px2);
    for (QWidget *widget : {static_cast<QWidget *>(m_strip), static_cast<QWidget *>(m_opener)}) {
        QRect r(area.left(), 0, area.width(), widget->height());
        r.moveBottom(area.bottom());
        widget->setGeometry(r);
    }
}

void CaptureGalleryStrip::hideThumbnails()
{
    for (int i = 0; i < std::min(CacheManager::Capacity, m_view->count()); ++i)
        m_view->setRowHidden(i, true);
}

void CaptureGalleryStrip::open()
{
    m_opener->clearHidden();
    m_strip->show();
    m_strip->raise();
    emit opened();
}

void CaptureGalleryStrip::closeUnlessPointed()
{
    if (m_strip->rect().contains(m_strip->mapFromGlobal(m_cursor())))
        return;
    m_strip->hide();
    emit closed();
}
