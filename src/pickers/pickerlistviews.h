#pragma once

#include <QListView>

// The list of a picker: the arrow over empty space and over the current
// row, the pointing hand over every other row.
class CustomQListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};

// The watchers list toggles on press, once per press: a press reports
// clicked() for the row under it at once and never moves the current row;
// a release does nothing.
class WatchersQListView : public CustomQListView
{
    Q_OBJECT

public:
    using CustomQListView::CustomQListView;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
