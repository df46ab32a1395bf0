#pragma once

#include <QObject>

class QIcon;
class QMenu;
class QPoint;
class QWidget;

// The context menu of a screenshot being edited: Save, Copy to clipboard,
// Share, the six drawing tools and Cancel. A child of the window that stays
// on top of it; it goes when the pointer leaves it and when an entry is
// chosen. The window decides when it may pop up and acts on the choices.
class CaptureContextMenu : public QObject
{
    Q_OBJECT

public:
    explicit CaptureContextMenu(QWidget *window);

    // Pops up with its corner px2 up and left of globalPos.
    void popup(const QPoint &globalPos);
    void hide();

signals:
    void saveChosen();
    void copyChosen();
    void shareChosen();
    // One of the canvas's drawing tools.
    void toolChosen(int tool);
    void cancelChosen();

private:
    void addOutput(const QString &text, const QIcon &icon, void (CaptureContextMenu::*chosen)());
    void addTool(const QString &text, const QIcon &icon, int tool);

    QMenu *m_contextMenu;
};
