#pragma once

#include "widgets/widgetoverlay.h"

#include <QColor>

class QPushButton;
class QVBoxLayout;

// A white card with a content area and two buttons, centred on the dimming
// layer. The left button cancels, the right one accepts; either closes the
// overlay and deletes it later.
class WhiteDialogWidgetOverlay : public WidgetOverlay
{
    Q_OBJECT

public:
    explicit WhiteDialogWidgetOverlay(QWidget *parent);

    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *acceptButton() const { return m_acceptButton; }

    void setButtonTexts(const QString &cancelText, const QString &acceptText);
    // Both buttons in these colours, with paddings pxK1 (vertical), pxK2
    // (horizontal) and corner radius pxK3.
    void setButtonColors(const QColor &background, const QColor &hover, int k1, int k2, int k3,
                         const QColor &text);

signals:
    void accepted();

public slots:
    void accept();
    void cancel();

private:
    QVBoxLayout *m_contentLayout;
    QPushButton *m_cancelButton;
    QPushButton *m_acceptButton;
};
