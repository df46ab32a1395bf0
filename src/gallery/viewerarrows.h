#pragma once

#include <QObject>
#include <QStringList>

class ClickableLabel;
class QWidget;

// The round previous/next arrows the gallery puts on a full-screen viewer.
// The Left and Right keys and the mouse wheel (up: left, down: right) click
// them, always or only while the arrows are shown; the events go on to the
// viewer.
class ViewerArrows : public QObject
{
    Q_OBJECT

public:
    ViewerArrows(QWidget *viewer, bool keysOnlyWhileShown);

    ClickableLabel *left() const { return m_left; }
    ClickableLabel *right() const { return m_right; }
    void setVisible(bool visible);

    // The entry offset places from the last occurrence of current in list;
    // empty when there is none (current missing counts as position -1).
    static QString neighbour(const QStringList &list, const QString &current, int offset);

signals:
    void leftClicked();
    void rightClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ClickableLabel *makeArrow(QWidget *viewer, ushort glyph);

    bool m_keysOnlyWhileShown;
    ClickableLabel *m_left;
    ClickableLabel *m_right;
};
