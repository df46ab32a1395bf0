#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QString>

class QObject;

// The caption of the keys the user types, painted into continuous
// recordings: the last key sequence, shown for 400 ms after the last press
// in a dark box above the bottom edge. Fed on the thread of its subscriber,
// painted on an encoder thread.
class TypedKeysCaption
{
public:
    static constexpr int showMs = 400;

    // Listens to the key presses for as long as `context` lives; one
    // subscription per context.
    void subscribe(QObject *context);
    void keyPressed(const QString &keySequence);
    // The text to show now: null once 400 ms have passed since the last
    // press.
    QString currentText();
    // Paints `text` into `image` (whose device pixel ratio is dpr).
    static void paint(QImage &image, const QString &text, double dpr);

private:
    QMutex m_mutex;
    QString m_text;
    QElapsedTimer m_sincePress;
};
