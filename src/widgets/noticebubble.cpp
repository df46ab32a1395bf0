#include "noticebubble.h"

#include "widgets/uimetrics.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

NoticeBubble::NoticeBubble(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("noticeBubble"));
    setWindowTitle(QStringLiteral("Notice - Tavo"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("#noticeBubble { background-color: #ffffff; border: 1px solid "
                                 "#b8c4d6; border-radius: %1px; } QLabel { color: #1d2a3a; "
                                 "background: transparent; border: none; }")
                      .arg(cornerRadius));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(px14, px10, px14, px10);
    layout->setSpacing(px4);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("noticeTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("noticeText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void NoticeBubble::showNotice(const QString &title, const QString &text, int displayMs)
{
    m_title->setText(title);
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
    // One line where it fits (a path is read best whole), wrapped beyond.
    const int wide = m_text->fontMetrics().horizontalAdvance(text) + px4;
    m_text->setFixedWidth(qBound(px180, wide, px300 + px180));
    adjustSize();
    place();
    show();
    raise();
    m_hideTimer.start(displayMs);
}

QString NoticeBubble::title() const
{
    return m_title->text();
}

QString NoticeBubble::text() const
{
    return m_text->text();
}

void NoticeBubble::mousePressEvent(QMouseEvent *event)
{
    m_hideTimer.stop();
    hide();
    QFrame::mousePressEvent(event);
}

// Bottom right of the work area of the screen under the pointer, where
// desktops show their notices.
void NoticeBubble::place()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.right() - width() - px20 + 1, area.bottom() - height() - px20 + 1);
}
