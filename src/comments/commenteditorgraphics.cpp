#include "commenteditorgraphics.h"

#include "gallery/displayimage.h"
#include "inlinevideo.h"
#include "widgets/fontellobutton.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLayout>

namespace {

FontelloButton *hoverButton(Fontello::Charset symbol, QWidget *parent)
{
    auto *button
        = new FontelloButton(symbol, scaledPx(32), scaledPx(16), scaledPx(3), 1, parent, Qt::white,
                             QColor(0, 0, 0, 85), Qt::white, Qt::black, Qt::white);
    button->hide();
    return button;
}

} // namespace

CommentEditorGraphics::CommentEditorGraphics(QWidget *parent)
    : CommentImageLabel(parent)
    , m_deleteButton(hoverButton(Fontello::Trash, this))
    , m_captionButton(hoverButton(Fontello::Charset('T'), this))
{
    // Made here, not in the list above: its layout and children send events
    // to event() while it is being made.
    m_video = new InlineVideo(this, QBoxLayout::TopToBottom, 1000);
    setMouseTracking(true);
    connect(m_video, &InlineVideo::fullScreenRequested, this,
            &CommentEditorGraphics::displayFullScreen);
    connect(m_deleteButton, &QPushButton::clicked, this, &CommentEditorGraphics::closed);
    connect(m_captionButton, &QPushButton::clicked, this, &CommentEditorGraphics::caption);
    m_video->playIcon()->hide();
    connect(this, &CommentImageLabel::clicked, this, &CommentEditorGraphics::startPlay);
}

void CommentEditorGraphics::setVideoUrl(const QString &url)
{
    address = url;
    m_video->setFileUrl(url);
}

QLabel *CommentEditorGraphics::playIcon() const
{
    return m_video->playIcon();
}

void CommentEditorGraphics::showPlayIcon()
{
    m_isVideo = true;
    m_video->playIcon()->show();
}

void CommentEditorGraphics::updatePlayIcon(const QSize &size)
{
    m_video->setPlayIconSide(size.width());
}

void CommentEditorGraphics::startPlay()
{
    if (m_isVideo) {
        m_video->startPlay();
        return;
    }
    auto *viewer = new DisplayImage(address, -1, QDateTime::currentDateTime(), this);
    viewer->show();
}

void CommentEditorGraphics::repeatPlay()
{ }

void CommentEditorGraphics::stopPlay()
{
    m_video->stopPlay();
}

void CommentEditorGraphics::displayFullScreen()
{
    m_video->displayFullScreen(-1, QDateTime::currentDateTime(), baseName);
}

void CommentEditorGraphics::showPlayerControls()
{
    m_video->showPlayerControls();
}

void CommentEditorGraphics::hidePlayerControls()
{
    m_video->hidePlayerControls();
}

void CommentEditorGraphics::mouseMoveEvent(QMouseEvent *event)
{
    CommentImageLabel::mouseMoveEvent(event);
    m_video->showPlayerControls();
}

bool CommentEditorGraphics::event(QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        m_captionButton->show();
        m_captionButton->raise();
        m_deleteButton->show();
        m_deleteButton->raise();
    } else if (event->type() == QEvent::Leave) {
        m_captionButton->hide();
        m_deleteButton->hide();
        if (m_video && !m_video->controls())
            update();
    }
    return CommentImageLabel::event(event);
}

void CommentEditorGraphics::placeOverlays()
{
    m_video->placePlayerControls();
    m_captionButton->move(scaledPx(15), scaledPx(15));
    m_deleteButton->move(width() - 1 - scaledPx(47), scaledPx(15));
}

void CommentEditorGraphics::resizeEvent(QResizeEvent *event)
{
    CommentImageLabel::resizeEvent(event);
    layout()->invalidate();
    placeOverlays();
    if (captionOnFirstResize) {
        captionOnFirstResize = false;
        emit caption();
    }
}
