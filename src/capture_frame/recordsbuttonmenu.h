#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

class DropMic;
class QSpacerItem;
class RecordIntervalButton;
class StartRecordButton;

// A square glyph button of the recording tool bar.
class RecordButton : public QPushButton
{
    Q_OBJECT

public:
    RecordButton(ushort glyph, const QString &hint, bool checkable, QWidget *parent = nullptr);

    QString hint() const { return m_hint; }
    ushort glyph() const { return m_glyph; }
    void setGlyph(ushort glyph);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ushort m_glyph;
    QString m_hint;
};

// The bar beside a video region: microphone, countdown, a gap, Open
// Gallery, the start button and Close. Before a recording it offers the
// first four; while one runs only Close, which stops it. It only emits
// signals; the capture window does the work.
class RecordsButtonMenu : public QWidget
{
    Q_OBJECT

public:
    // An audio input as the bar sees it.
    struct Device
    {
        QString name;
        bool supportsFormat = false;
    };
    // The default input first (it may be missing: an empty name), then
    // every input in the system's order.
    using DeviceSource = std::function<QPair<Device, QList<Device>>()>;
    // (display name, device name); entry 0 is "Do not record audio".
    using Entry = QPair<QString, QString>;

    // The microphones come from devices; without a source, from the sound
    // library's inputs. They are listed when the bar is first needed, not
    // here.
    explicit RecordsButtonMenu(QWidget *frame, DeviceSource devices = DeviceSource());
    ~RecordsButtonMenu() override;

    static QList<Entry> microphoneEntries();
    // The sound library's inputs (Qt Multimedia's), with whether each takes
    // the recording format.
    static QPair<Device, QList<Device>> systemDevices();

    void fitWidth(int width);
    void clickStart();
    void updateMicrophones();

    RecordButton *microphoneButton() const { return m_micButton; }
    RecordIntervalButton *countdownButton() const { return m_intervalButton; }
    StartRecordButton *startButton() const { return m_startButton; }
    RecordButton *galleryButton() const { return m_galleryButton; }
    RecordButton *closeButton() const { return m_closeButton; }
    DropMic *microphonePopup() const;
    // Hides the microphone list when it is open; false when it was not.
    bool closeMicrophoneList();

signals:
    void updateInput();
    void modeSelected(int i);
    void showHint(QString hint);
    void hideHint();
    void enableSelect(bool disable);
    void changeButtons(bool isEnable);
    void timerStarted();
    void timerStopped();

private:
    void onChangeButtons(bool isEnable);
    void onMicClicked();
    void onMicChosen(int index);
    void showMicLook(bool microphone);
    // Steps 1 to 5 of updateMicrophones: the list, the settings, the pop-up.
    int refreshList();
    void addHintFilters(QWidget *button, const QString &hint);

    DeviceSource m_devices;
    QSpacerItem *m_gap;
    RecordIntervalButton *m_intervalButton;
    StartRecordButton *m_startButton;
    RecordButton *m_micButton;
    RecordButton *m_galleryButton;
    RecordButton *m_closeButton;
    QPointer<DropMic> m_dropMic;
    bool m_listed = false;
};
