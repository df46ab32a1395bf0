#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A pop-up drawn as a card with a soft shadow in a translucent margin looks
// right only where translucent windows show what lies below them. Where they
// do not (X11 without a compositing manager) the margin shows black, so the
// pop-up is cut to its card instead: its window mask follows the card's
// rounded rectangle whenever either is shown, moved or resized.
class PopupMask : public QObject
{
    Q_OBJECT

public:
    // Watches popup (a window) and card (popup itself or a widget inside
    // it); inset shrinks the card's rectangle on every side, radius rounds
    // its corners. The object is a child of popup.
    static PopupMask *install(QWidget *popup, QWidget *card, int inset = 0, int radius = -1);

    // Sets or clears the mask now.
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PopupMask(QWidget *popup, QWidget *card, int inset, int radius);

    QPointer<QWidget> m_popup;
    QPointer<QWidget> m_card;
    int m_inset = 0;
    int m_radius = 0;
};
