#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class Transcoder;

// A small floating window with a caption and a progress bar, shown while a
// file is being written.
class WaitSaved : public QWidget
{
    Q_OBJECT

public:
    WaitSaved(const QString &text, QWidget *parent = nullptr,
              Qt::WindowFlags flags = Qt::WindowFlags());

    // Shows "Saving file " and the output's base name for a running job,
    // centred on the job's point; the bar follows the job's progress and
    // the window closes when the job is gone. Null for a job that does not
    // run.
    static WaitSaved *follow(Transcoder *job);

    void setValue(int value);
    int value() const;

private:
    QProgressBar *m_progress;
};
