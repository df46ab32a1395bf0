#pragma once

#include <QImage>
#include <QMutex>
#include <QString>
#include <QThread>

struct AVFrame;
struct SwsContext;

// Decodes the first picture of a video file on a thread of its own and
// hands it over as a 32-bit RGB image at the video's own size. One object
// serves one file.
class VideoThumbnailer : public QThread
{
    Q_OBJECT

public:
    // Frames larger than this on either side are refused.
    static constexpr int kMaxSide = 16384;

    explicit VideoThumbnailer(QObject *parent = nullptr);
    // Interrupts a running extraction and waits for the thread.
    ~VideoThumbnailer() override;

    // Starts the thread on that file (a request during an extraction waits
    // for it to end).
    void requestThumbnail(const QString &path);
    // The extraction itself; a null image means there is no picture.
    QImage extractThumbnail();

    int width() const;
    int height() const;

signals:
    // Emitted once per run on the worker thread: the picture and the
    // file's base name, or a null image, an empty name and isGray true.
    void thumbnailReady(QImage thumbnail, QString filename, bool isGray = false);

protected:
    void run() override;

private:
    mutable QMutex m_mutex;
    QString m_path;
    QString m_baseName;
    int m_width = 0;
    int m_height = 0;
};

// The picture of one decoded frame as a Format_RGB32 image: copied row by
// row when the frame is already BGR0, else converted with *converter
// (made or reused here; the caller frees it). A null image when it cannot
// be made.
QImage pictureFromFrame(const AVFrame *frame, SwsContext **converter);
