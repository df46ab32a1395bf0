#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

// A small frameless pop-up that shows a column of caller-made widgets on a
// white rounded card with a soft shadow. Its top-right corner is kept on an
// anchor point, within the screen that holds the point the caller gave. It closes as soon
// as the pointer leaves both the menu and its anchor widget (the parent),
// or a button is pressed outside both; closing hides it unless the caller
// sets delete-on-close.
//
// Usual order: create(), setBottomLeft() or setTopRight(), optionally
// Qt::WA_DeleteOnClose, show().
class DropMenu : public QWidget
{
    Q_OBJECT

public:
    explicit DropMenu(QWidget *parent);

    // The whole menu around the items (which become children of the card,
    // in the order given), sized, not yet shown. Check-box texts are padded
    // with spaces so that their clickable area reaches the card's right.
    static DropMenu *create(const QString &objectName, QWidget *parent,
                            const QList<QWidget *> &items);

    QPoint anchor() const { return m_anchor; }
    void setTopRight(const QPoint &point);
    // Opens the menu above and to the right of the point, for the menu's
    // size at the time of the call.
    void setBottomLeft(const QPoint &point);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyAnchor();
    void closeIfPointerLeft();
    void installCloseFilters();
    void removeCloseFilters();

    QPoint m_anchor;
    // The point the caller gave; its screen holds the menu.
    QPoint m_screenPoint;
    QList<QObject *> m_closeFilters;
    bool m_warnedNoMainWindow = false;
};
