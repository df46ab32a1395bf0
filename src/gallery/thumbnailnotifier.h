#pragma once

#include <QObject>
#include <QString>

// Reports every thumbnail the render pool finished: its key and the
// screenshot id or recording path it shows. Lives on the GUI thread; the
// render pool owns it.
class ThumbnailNotifier : public QObject
{
    Q_OBJECT

public:
    // Emits rendered on the notifier's thread; callable from any thread.
    void notifyRendered(const QString &key, const QString &idOrPath, bool video);

signals:
    void rendered(const QString &key, const QString &idOrPath, bool video);
};
