#pragma once

#include <QPair>
#include <QPoint>
#include <QString>
#include <QWidget>

class ClickableLabel;
class QBoxLayout;
class QScreen;
class VerticalLabel;

// The floating mini timer: a small frameless window on top of all others
// with a start/stop button, the task text, the time worked and a close
// button. It can be dragged anywhere, turns into a vertical strip over the
// left or right edge of a screen, snaps to the edges of the work area, and
// keeps its place and orientation across restarts. A click without dragging
// asks for the main window.
class MinimalBarWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MinimalBarWindow(QWidget *parent = nullptr);
    ~MinimalBarWindow() override;

    int orientation() const { return m_orientation; }
    void setVisible(bool visible) override;

signals:
    void raiseMainWindow();
    void startStopClicked();

public slots:
    void onTimerStarted();
    void onTimerStopped();
    void setSpentTime(int seconds);
    void setTaskText(const QString &ticketNum, const QString &note);
    void updateTaskLabel();
    // Moves the window for a pointer at mouseGlobalPos during a drag: turns,
    // confines it to the desktop and snaps it to the work area's edges.
    void moveFloatingWindow(QPoint mouseGlobalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void readSettings();
    void writeSettings() const;
    void applyOrientation();
    void setButtonPictures(const QString &normal, const QString &hover);
    void applyButtonPictures();
    QScreen *screenUnderWindow();

    bool m_dragging = false;
    bool m_dragMoved = false;
    QPoint m_pressOffset;
    int m_orientation = Qt::Horizontal;
    // The start/stop button's pictures (normal, hover) not read yet.
    QPair<QString, QString> m_pictures;
    QBoxLayout *m_layout = nullptr;
    ClickableLabel *m_startStopLabel;
    VerticalLabel *m_taskLabel;
    VerticalLabel *m_timeLabel;
    ClickableLabel *m_closeLabel;
    QString m_ticketNum;
    QString m_note;
    // The last time given (-1: none), shown once the window shows.
    int m_spentSeconds = -1;
    QScreen *m_lastScreen = nullptr;
};
