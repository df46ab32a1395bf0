#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// A small floating window with a caption and a progress bar, shown while a
// file is being written.
class WaitSaved : public QWidget
{
    Q_OBJECT

public:
    WaitSaved(const QString &text, QWidget *parent = nullptr,
              Qt::WindowFlags flags = Qt::WindowFlags());

    void setValue(int value);
    int value() const;

private:
    QProgressBar *m_progress;
};
