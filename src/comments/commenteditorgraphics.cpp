#include "commenteditorgraphics.h"

#include "gallery/displayimage.h"
#include "widgets/fontellobutton.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

namespace {

FontelloButton *hoverButton(Fontello::Charset symbol, QWidget *parent)
{
    auto *button = new FontelloButton(symbol, scaledPx(32), scaledPx(16), scaledPx(3), 1, parent,
                                      Qt::white, QColor(0, 0, 0, 85), Qt::white, Qt::black,
                                      Qt::white);
    button->hide();
    return button;
}

} // namespace

CommentEditorGraphics::CommentEditorGraphics(QWidget *parent)
    : CommentImageLabel(parent)
    , m_playIcon(new QLabel(this))
    , m_overlay(new QLabel(this))
    , m_deleteButton(hoverButton(Fontello::Trash, this))
    , m_captionButton(hoverButton(Fontello::Charset('T'), this))
{
    setMouseTracking(true);
    updatePlayIcon(QSize(1, 1) * qMin(scaledPx(100), qMin(width() / 2, height() / 2)));
    m_playIcon->setAlignment(Qt::AlignCenter);
    m_playIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_playIcon->setAttribute(Qt::WA_TranslucentBackground);
    auto *layers = new QVBoxLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(m_playIcon);
    layers->addWidget(m_overlay);
    m_overlay->setStyleSheet(
        QStringLiteral("background-color: #a0202020; border-radius: %1px;").arg(scaledPx(3)));
    m_overlay->hide();
    connect(m_deleteButton, &QPushButton::clicked, this, &CommentEditorGraphics::closed);
    connect(m_captionButton, &QPushButton::clicked, this, &CommentEditorGraphics::caption);
    m_playIcon->hide();
    connect(this, &CommentImageLabel::clicked, this, &CommentEditorGraphics::startPlay);
}

void CommentEditorGraphics::showPlayIcon()
{
    m_isVideo = true;
    m_playIcon->show();
}

void CommentEditorGraphics::updatePlayIcon(const QSize &size)
{
    m_playIcon->setPixmap(PixmapUtils::svgIcon(QStringLiteral(":/assets/images/playIcon.svg"), size,
                                               false, devicePixelRatioF()));
}

void CommentEditorGraphics::startPlay()
{
    if (m_isVideo)
        return; // inline playback comes with the player's control bar
    auto *viewer = new DisplayImage(address, -1, QDateTime::currentDateTime(), this);
    viewer->show();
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
        update();
    }
    return CommentImageLabel::event(event);
}

void CommentEditorGraphics::placeOverlays()
{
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
