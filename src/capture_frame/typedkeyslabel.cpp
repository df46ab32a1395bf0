#include "typedkeyslabel.h"

#include "widgets/uimetrics.h"

#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

TypedKeysLabel::TypedKeysLabel(QObject *parent)
    : QObject(parent)
    , m_label(new QLabel)
{
    m_label->setObjectName(QStringLiteral("keyboardDisplayLabel"));
    m_label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                            | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_ShowWithoutActivating);
    m_label->setAlignment(Qt::AlignCenter);
    m_timer.setSingleShot(true);
    m_timer.setInterval(ShowMs);
    connect(&m_timer, &ClockTimer::timeout, m_label, [this] {
        m_label->clear();
        m_label->hide();
    });
}

TypedKeysLabel::~TypedKeysLabel()
{
    // A top-level label of its own.
    m_label->deleteLater();
}

void TypedKeysLabel::show(const QString &key, const QPoint &bottomCentre, double dpr)
{
    m_label->setText(key);
    m_label->adjustSize();
    const int w = m_label->width();
    const int h = m_label->height();
    const int a = px5;
    const int b = px2;
    QPixmap picture(QSize(qRound((2 * a + 2 * w) * dpr), qRound((2 * b + 2 * h) * dpr)));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 128));
        const QRect whole(0, 0, 2 * a + 2 * w, 2 * b + 2 * h);
        painter.drawRect(whole);
        QFont font = painter.font();
        font.setPixelSize(std::max(1, 2 * QFontInfo(font).pixelSize()));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(QPoint(a, b), whole.bottomRight()), Qt::AlignLeft | Qt::AlignTop,
                         key);
    }
    m_label->setPixmap(picture);
    m_label->adjustSize();
    m_label->move(bottomCentre.x() - m_label->width() / 2,
                  bottomCentre.y() - m_label->height() + 1);
    m_label->show();
    m_timer.start();
}

void TypedKeysLabel::hide()
{
    m_label->hide();
}
