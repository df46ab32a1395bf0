#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPainter;
class Ticket;

// The throw-away widget tree of one task card: title line (number, tag,
// name, priority), middle line (thumbnail, description) and footer line
// (date and author, assignee, spent time), in a container of the card's
// inner size. Lives for one rendering.
class TicketCardWidgets
{
public:
    // fourLineHeight: the height of four description lines (the most the
    // description and the thumbnail take); timeTextWidth: the width the
    // spent time label keeps at least.
    TicketCardWidgets(const Ticket &ticket, const QString &search, int fourLineHeight,
                      int timeTextWidth, qreal dpr, int cardHeight);

    // The size hint height of the footer line.
    int footerHeight() const;
    // The spent time label's rectangle in the tree; null when the task has
    // no spent time.
    QRect spentTimeRect() const;
    // The name label as laid out; null for a task without a name.
    const QLabel *nameLabel() const { return m_name; }
    // The spent time label as the footer shows it (parentless).
    static QLabel *spentTimeLabel(const QString &text, int minimumWidth);
    // Draws the tree (children only, no background) with its top left at at.
    void render(QPainter *painter, const QPoint &at);
    // The star of the card's right margin.
    static void renderStar(QPainter *painter, bool starred, const QPoint &at);

private:
    QHBoxLayout *titleLine();
    QHBoxLayout *middleLine();
    QHBoxLayout *footerLine();
    QLabel *thumbnailLabel();
    QString nameHtml(const QString &name) const;
    void fitName();
    static QLabel *label(const QString &text, QSizePolicy::Policy horizontal,
                         QSizePolicy::Policy vertical, Qt::Alignment alignment);

    const Ticket &m_ticket;
    const QString m_search;
    const int m_fourLineHeight;
    const int m_timeTextWidth;
    const qreal m_dpr;
    QWidget m_container;
    QHBoxLayout *m_footer = nullptr;
    QLabel *m_spent = nullptr;
    QLabel *m_name = nullptr;
};
