#include "traybadge.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <cmath>

namespace TrayBadge {
namespace {

const QColor kBadgeColor(0xc4, 0x45, 0x12);
constexpr int kTraySizes[] = {14, 16, 18, 22, 24, 28, 32, 48};

QFont badgeFont(int pixelSize, bool fullHinting = false)
{
    QFont font;
    font.setWeight(QFont::Black);
    font.setStyleStrategy(QFont::PreferQuality);
    if (fullHinting)
        font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}

QPixmap basePixmap(const QIcon &icon, int side)
{
    QPixmap pixmap = icon.pixmap(side, side);
    if (pixmap.size() != QSize(side, side))
        pixmap = pixmap.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(1.0);
    return pixmap;
}

void drawBadge(QPainter &painter, const QRectF &badge, int darker, const QString &text,
               const QFont &font, bool antialiasText)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(kBadgeColor.darker(darker));
    painter.setBrush(kBadgeColor);
    painter.drawEllipse(badge);
    painter.setRenderHint(QPainter::Antialiasing, antialiasText);
    painter.setRenderHint(QPainter::TextAntialiasing, antialiasText);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace

int shownCount(int count)
{
    return qMin(count, 99);
}

QIcon trayIcon(const QIcon &base, int count)
{
    const int shown = shownCount(count);
    const QString text = QString::number(shown);
    QIcon icon;
    for (int side : kTraySizes) {
        QPixmap pixmap = basePixmap(base, side);
        const int b = qRound(0.6 * pixmap.height());
        const int w = qRound(0.6 * pixmap.width());
        const QRectF badge(0.5, 0.5, w, b);
        const int font = qRound(b * (shown <= 9 ? 0.85 : 0.65));
        QPainter painter(&pixmap);
        drawBadge(painter, badge, 200, text, badgeFont(font), true);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap windowPixmap(const QIcon &appIcon, int count, qreal ratio)
{
    const int shown = shownCount(count);
    QPixmap pixmap = basePixmap(appIcon, qRound(96 * ratio));
    const int side = qRound(pixmap.width() * 0.45);
    const QRectF badge(pixmap.rect().left() + 4.5, pixmap.rect().bottom() - side, side, side);
    const int font = int(side * (shown > 9 ? 0.6 : 0.8));
    QPainter painter(&pixmap);
    drawBadge(painter, badge, 400, QString::number(shown), badgeFont(font), false);
    painter.end();
    return pixmap;
}

QPixmap separateChatPixmap(const QIcon &base, int count)
{
    const int shown = shownCount(count);
    QPixmap pixmap = basePixmap(base, 48);
    const int side = qRound(0.6 * pixmap.width());
    const QRectF badge(pixmap.rect().left() + 4.5, pixmap.rect().bottom() - side, side, side);
    const int font = int(side * (shown > 9 ? 0.6 : 0.8));
    QPainter painter(&pixmap);
    drawBadge(painter, badge, 400, QString::number(shown), badgeFont(font, true), false);
    painter.end();
    return pixmap;
}

Pictures pictures(const QIcon &base, const QIcon &appIcon, const State &state)
{
    Pictures out;
    const int count = shownCount(state.count);
    if (state.separateChatIcon) {
        if (count >= 1 && state.badgeShown) {
            out.tray = QIcon(separateChatPixmap(base, count));
            out.window = QIcon(windowPixmap(appIcon, count, state.windowRatio));
        } else {
            out.resetWindow = count <= 0 && state.badgeShown;
            out.tray = QIcon(basePixmap(base, 48));
        }
        return out;
    }
    if (count <= 0 || !state.badgeShown) {
        // With a count but the badge off (mid-blink) the window icon keeps
        // its last badge.
        out.resetWindow = count <= 0 && state.badgeShown;
        out.tray = QIcon(basePixmap(base, 48));
        return out;
    }
    out.tray = trayIcon(base, count);
    out.window = QIcon(windowPixmap(appIcon, count));
    return out;
}

} // namespace TrayBadge
