// The strip of recent screenshots at the bottom of the capture window, and
// reopening one of them for editing.

#include "capture_frame/captureframe.h"

#include "capture_frame/inputframesizelocker.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "capture_frame/screenshotsview.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "gallery/cachemanager.h"
#include "widgets/eventfilters.h"
#include "widgets/styledwidget.h"
#include "widgets/styledwidget2.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

void CaptureFrame::createGalleryStrip()
{
    m_screenshotsGallery = new StyledWidget(this);
    m_screenshotsGallery->setObjectName(QStringLiteral("screenshotsGallery"));
    m_screenshotsGallery->setStyleSheet(
        QStringLiteral("#screenshotsGallery { background-color: rgba(0,0,0,0.01); }"));
    m_screenshotsGallery->setCursor(Qt::ArrowCursor);
    m_screenshotsGallery->setContentsMargins(0, 0, 0, 0);
    m_screenshotsGallery->setMouseTracking(true);
    auto *layout = new QHBoxLayout(m_screenshotsGallery);
    layout->setSpacing(px2);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screenshotsView = new ScreenshotsView(m_screenshotsGallery);
    layout->addStretch(1);
    layout->addWidget(m_screenshotsView, 32);
    layout->addStretch(1);
    m_screenshotsGallery->setFixedHeight(px100 + px20);
    m_screenshotsGallery->hide();

    m_openGallery = new StyledWidget2(this);
    m_openGallery->setObjectName(QStringLiteral("openGallery"));
    m_openGallery->setStyleSheet(
        QStringLiteral("#openGallery { background-color: rgba(0,0,0,0.01); }"));
    m_openGallery->setFixedHeight(px5);
    m_openGallery->hide();

    m_openGallery->installEventFilter(
        new EventFilter(m_openGallery, QEvent::Enter, [this](QEvent *) {
            m_openGallery->clearHidden();
            m_screenshotsGallery->show();
            m_screenshotsGallery->raise();
            if (!isVideo() && m_mode == SelectArea && m_cancelButton->isVisible())
                m_cancelButton->hide();
            updateControlsGeometry();
            return false;
        }));
    m_screenshotsGallery->installEventFilter(
        new EventFilter(m_screenshotsGallery, QEvent::Leave, [this](QEvent *) {
            QTimer::singleShot(300, m_screenshotsGallery, [this] {
                if (m_screenshotsGallery->rect().contains(
                        m_screenshotsGallery->mapFromGlobal(cursorPosition())))
                    return;
                m_screenshotsGallery->hide();
                updateControlsGeometry();
            });
            return false;
        }));

    connect(m_screenshotsView, &ScreenshotsView::cancel, this, [this] {
        onCancel();
        emit Globals::instance().settings()->screenshotsManagerHotKey()->activated();
    });
    connect(m_screenshotsView, &ScreenshotsView::clickedIdx, this, &CaptureFrame::onRecentClicked);
    connect(Globals::instance().cacheManager(), &CacheManager::reloadWebGallery, this,
            &CaptureFrame::loadFromWebGallery);
}

void CaptureFrame::placeGalleryStrip(const QRect &w)
{
    const int n = m_screenshotsView->count();
    m_screenshotsView->setFixedSize(n * (px100 + px2) + px10, px100 + px2);
    for (QWidget *strip :
         {static_cast<QWidget *>(m_screenshotsGallery), static_cast<QWidget *>(m_openGallery)}) {
        QRect r(w.left(), 0, w.width(), strip->height());
        r.moveBottom(w.bottom());
        strip->setGeometry(r);
    }
}

void CaptureFrame::loadFromWebGallery()
{
    if (m_screenshotsView)
        m_screenshotsView->load();
}

void CaptureFrame::onRecentClicked(int index)
{
    CacheManager *cache = Globals::instance().cacheManager();
    if (index < 0 || index >= cache->size())
        return;
    restoreImage(cache->pixmap(index));
    m_screenshotsGallery->hide();
    m_screenshotsBar->move(m_selection.left(), m_selection.bottom() + px10);
    m_screenshotsBar->show();
    m_screenshotsBar->raise();
}

void CaptureFrame::restoreImage(const QPixmap &pm)
{
    const double r = devicePixelRatioF();
    const QSize deviceSize(qRound(width() * r), qRound(height() * r));
    // The work so far, kept in the cache below unless nothing was chosen.
    const QPixmap work = m_mode != SelectArea ? renderSelection(m_selection) : QPixmap();

    m_paintedObjects.clear();
    selectPaintedObject();
    hoverPaintedObject();
    m_undoStack.clear();

    QPixmap picture = pm;
    picture.setDevicePixelRatio(r);
    const QRect s = screenGeometry(m_screen).translated(-virtualDesktopGeometry().topLeft());
    const int w = qRound(pm.width() / r);
    const int h = qRound(pm.height() / r);
    const int x = (s.left() + s.right()) / 2 - (w - 1) / 2;
    const int y = (s.top() + s.bottom()) / 2 - (h - 1) / 2;
    m_selection = QRect(x, y, w, h);
    m_sizeInput->releaseLockAndSetSize(QSize(w, h));

    QPixmap background(deviceSize);
    background.setDevicePixelRatio(r);
    if (width() != pm.width() || height() != pm.height())
        background.fill(Qt::black);
    qDebug() << "restoring pixmap" << pm << "@" << QPoint(x, y);
    {
        QPainter painter(&background);
        painter.drawPixmap(QPoint(x, y), picture);
    }
    m_frozenScreen = background;

    if (m_mode != SelectArea) {
        Globals::instance().cacheManager()->push(work, work.rect());
    } else {
        changeModeAfterRegionSelection();
        updateCursor();
        hideHint();
    }
    for (int i = 0; i < std::min(CacheManager::Capacity, m_screenshotsView->count()); ++i)
        m_screenshotsView->setRowHidden(i, true);
    updateControls();
    update();
}
