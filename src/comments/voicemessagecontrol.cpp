#include "voicemessagecontrol.h"

#include "recording/recordaudiobase.h"
#include "widgets/clickablelabel.h"
#include "widgets/pixmaputils.h"

#include <QWidget>

namespace {

const QString kIndicatorPath = QStringLiteral(":/assets/images/indicator.svg");
constexpr ushort kMicrophoneGlyph = 0xf130;

} // namespace

VoiceMessageControl::VoiceMessageControl(QWidget *editor, VoiceRecorderDevice *microphone)
    : QObject(editor)
    , m_label(new ClickableLabel(editor))
    , m_recorder(new RecordAudioBase(editor, microphone))
{
    m_indicatorTimer.setInterval(IndicatorBlinkMs);
    connect(m_label, &ClickableLabel::pressed, this, &VoiceMessageControl::start);
    connect(m_label, &ClickableLabel::clicked, this, &VoiceMessageControl::stop);
    connect(m_label, &ClickableLabel::cancelled, this, &VoiceMessageControl::cancel);
    connect(&m_indicatorTimer, &QTimer::timeout, this, &VoiceMessageControl::blink);
    connect(m_recorder, &RecordAudioBase::micAudioConvertFinished, this,
            &VoiceMessageControl::recorded);
}

void VoiceMessageControl::start()
{
    m_recorder->micStart();
    if (!m_recorder->isRecording())
        return;
    m_indicatorTimer.start();
    m_indicatorLit = true;
    blink();
    emit statusShown(tr("Release outside of the flashing indicator to cancel"));
}

void VoiceMessageControl::stop()
{
    showMicrophone();
    m_recorder->micStop();
}

void VoiceMessageControl::cancel()
{
    showMicrophone();
    m_recorder->micCancel();
}

void VoiceMessageControl::blink()
{
    m_label->setPixmap(m_indicatorLit ? m_indicatorPixmap : QPixmap());
    m_indicatorLit = !m_indicatorLit;
}

void VoiceMessageControl::showMicrophone()
{
    m_indicatorTimer.stop();
    m_label->setText(QString(QChar(kMicrophoneGlyph)));
    emit statusCleared();
}

void VoiceMessageControl::loadIndicatorPixmap()
{
    const qreal ratio = m_label->devicePixelRatioF();
    const int width = m_label->sizeHint().width() / 3;
    m_indicatorPixmap = PixmapUtils::svgIcon(kIndicatorPath, QSize(width, -1), false, ratio);
}
