#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTimer>

class ClickableLabel;
class QWidget;
class RecordAudioBase;
class VoiceRecorderDevice;

// The microphone of an editor: its label (the microphone glyph, the
// flashing indicator while it records), held to record a voice message,
// released on it to keep it or beside it to drop it, and the recorder
// that records and converts it.
class VoiceMessageControl : public QObject
{
    Q_OBJECT

public:
    static constexpr int IndicatorBlinkMs = 500;

    // The label is made as a child of editor, which lays it out; the voice
    // is recorded through microphone, or through Qt's recorder when it is
    // null.
    VoiceMessageControl(QWidget *editor, VoiceRecorderDevice *microphone);

    ClickableLabel *label() const { return m_label; }
    RecordAudioBase *recorder() const { return m_recorder; }
    QTimer &indicatorTimer() { return m_indicatorTimer; }
    const QPixmap &indicatorPixmap() const { return m_indicatorPixmap; }

    // Starts recording; while it records the indicator flashes and the
    // status line says how to cancel.
    void start();
    // Ends the recording and keeps it: converted, it comes as recorded().
    void stop();
    // Ends the recording and drops it.
    void cancel();
    // The indicator on, or off, in turn.
    void blink();
    // The microphone glyph again, the indicator stopped, the status cleared.
    void showMicrophone();
    // The recording indicator at a third of the label's width; after the
    // label was restyled it is loaded again.
    void loadIndicatorPixmap();

signals:
    void statusShown(const QString &status);
    void statusCleared();
    // A kept voice message, converted into the file at path.
    void recorded(const QString &path);

private:
    ClickableLabel *m_label;
    RecordAudioBase *m_recorder;
    QTimer m_indicatorTimer;
    QPixmap m_indicatorPixmap;
    bool m_indicatorLit = false;
};
