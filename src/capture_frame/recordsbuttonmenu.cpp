#include "capture_frame/recordsbuttonmenu.h"

#include "capture_frame/startrecordbutton.h"
#include "core/globals.h"
#include "core/globals_tables.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "pickers/droplist.h"
#include "platform/media/medialibrary.h"
#include "widgets/eventfilters.h"
#include "widgets/fontello.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QTimer>

QPair<RecordsButtonMenu::Device, QList<RecordsButtonMenu::Device>>
RecordsButtonMenu::systemDevices()
{
    // Without the sound library there are no inputs (its failure is logged).
    const MediaModule *module = MediaLibrary::module();
    if (!module)
        return {};
    const PcmFormat format = PcmFormat::recording();
    const AudioInput preferred = module->defaultInput(format);
    QList<RecordsButtonMenu::Device> all;
    for (const AudioInput &device : module->inputs(format))
        all.append({device.name, device.supportsFormat});
    return {{preferred.name, preferred.supportsFormat}, all};
}

namespace {

// The one list of the process, replaced at each rebuild; the hub keeps it.
QList<RecordsButtonMenu::Entry> &sharedEntries()
{
    return Globals::instance().tables().microphoneEntries;
}

QList<RecordsButtonMenu::Entry> buildEntries(const RecordsButtonMenu::DeviceSource &source)
{
    QList<RecordsButtonMenu::Entry> entries {
        {QCoreApplication::translate("RecordsButtonMenu", "Do not record audio"), QString()}};
    const auto devices = source();
    QStringList seen;
    const auto add = [&](const RecordsButtonMenu::Device &device) {
        if (device.name.isEmpty() || !device.supportsFormat || seen.contains(device.name))
            return;
        entries.append({device.name.simplified(), device.name});
        seen.append(device.name);
    };
    add(devices.first);
    for (const RecordsButtonMenu::Device &device : devices.second)
        add(device);
    return entries;
}

constexpr ushort kMicOff = ushort(Fontello::MicrophoneOff & 0xffff);
constexpr ushort kMicOn = ushort(Fontello::Microphone & 0xffff);

} // namespace

RecordButton::RecordButton(ushort glyph, const QString &hint, bool checkable, QWidget *parent)
    : QPushButton(parent)
    , m_glyph(glyph)
    , m_hint(hint)
{
    setCheckable(checkable);
    applyRecordBarLook(
        this,
        QStringLiteral("QPushButton {background-color: %1; color: %2; border-radius: %5px; "
                       "border-width: 0px; border-color: transparent; padding-top: 0px; "
                       "padding-bottom: 0px ; padding-left: 0px; padding-right: 0px; } "
                       ":hover {background-color: %3; color: %4; border-radius: %5px;}"));
    QFont glyphFont = font();
    glyphFont.setFamily(QStringLiteral("Fontello"));
    glyphFont.setPixelSize(std::max(1, int(px50 * 0.5) - px2));
    setFont(glyphFont);
    setText(QString(QChar(glyph)));
}

void RecordButton::setGlyph(ushort glyph)
{
    m_glyph = glyph;
    setText(QString(QChar(glyph)));
}

void RecordButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
}

QList<RecordsButtonMenu::Entry> RecordsButtonMenu::microphoneEntries()
{
    return sharedEntries();
}

RecordsButtonMenu::RecordsButtonMenu(QWidget *frame, DeviceSource devices)
    : QWidget(frame)
    , m_devices(devices ? std::move(devices) : DeviceSource(&RecordsButtonMenu::systemDevices))
    , m_gap(new QSpacerItem(5, 5, QSizePolicy::Expanding, QSizePolicy::Minimum))
    , m_dropMic(new DropMic(frame))
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(px2);
    layout->setContentsMargins(0, 0, 0, 0);
    m_dropMic->setRowHeight(px30);
    m_dropMic->hide();
    m_dropMic->installEventFilter(new EventFilter(m_dropMic, QEvent::Leave, [this](QEvent *) {
        m_dropMic->hide();
        return false;
    }));
    installEventFilter(new EventFilter(this, QEvent::Leave, [this](QEvent *) {
        if (m_dropMic->isVisible()
            && !m_dropMic->geometry().contains(
                m_dropMic->parentWidget()->mapFromGlobal(cursorPosition())))
            m_dropMic->hide();
        return false;
    }));

    m_micButton = new RecordButton(kMicOff, tr("Select Microphone"), true, this);
    m_intervalButton = new RecordIntervalButton(this);
    m_galleryButton
        = new RecordButton(ushort(Fontello::OpenFolder & 0xffff), tr("Open Gallery"), false, this);
    m_startButton = new StartRecordButton(this);
    m_closeButton = new RecordButton(ushort(Fontello::Close & 0xffff), QString(), false, this);
    layout->addWidget(m_micButton);
    layout->addWidget(m_intervalButton);
    layout->addSpacerItem(m_gap);
    layout->addWidget(m_galleryButton);
    layout->addWidget(m_startButton);
    layout->addWidget(m_closeButton);

    connect(m_intervalButton, &RecordIntervalButton::interval, m_startButton,
            &StartRecordButton::changeInterval);
    connect(m_startButton, &StartRecordButton::startRecord, this, &RecordsButtonMenu::modeSelected);
    connect(m_startButton, &StartRecordButton::timerStarted, this,
            &RecordsButtonMenu::timerStarted);
    connect(m_startButton, &StartRecordButton::timerStopped, this,
            &RecordsButtonMenu::timerStopped);
    connect(m_micButton, &QPushButton::clicked, this, &RecordsButtonMenu::onMicClicked);
    connect(m_galleryButton, &QPushButton::clicked, this, [this] { emit modeSelected(2); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { emit modeSelected(3); });
    connect(m_dropMic, &DropList::currentIndexChanged, this, &RecordsButtonMenu::onMicChosen);
    addHintFilters(m_micButton, m_micButton->hint());
    addHintFilters(m_intervalButton, m_intervalButton->hint());
    addHintFilters(m_galleryButton, m_galleryButton->hint());
    addHintFilters(m_startButton, m_startButton->hint());

    adjustSize();
    // The microphones are listed when the bar is first needed: a recording
    // capture begins (changeButtons with true) or the microphone button is
    // clicked. The bar is hidden until then, and listing the devices loads
    // the sound library, which a program that never records does without.
    connect(this, &RecordsButtonMenu::changeButtons, this, &RecordsButtonMenu::onChangeButtons,
            Qt::DirectConnection);
    QTimer::singleShot(100, m_intervalButton, [this] { m_intervalButton->restoreInterval(); });
}

DropMic *RecordsButtonMenu::microphonePopup() const
{
    return m_dropMic.data();
}

RecordsButtonMenu::~RecordsButtonMenu()
{
    // A child of the capture window, which may have deleted it first.
    delete m_dropMic.data();
}

void RecordsButtonMenu::addHintFilters(QWidget *button, const QString &hint)
{
    button->installEventFilter(new EventFilter(button, QEvent::Enter, [this, hint](QEvent *) {
        emit showHint(hint);
        return false;
    }));
    button->installEventFilter(new EventFilter(button, QEvent::Leave, [this](QEvent *) {
        emit hideHint();
        return false;
    }));
}

int RecordsButtonMenu::refreshList()
{
    sharedEntries() = buildEntries(m_devices);
    m_listed = true;
    Settings *settings = Globals::instance().settings();
    const QString stored = settings->lastAudioDevice();
    const bool used = settings->useAudioDevice();
    QStringList names;
    int chosen = 0;
    const QList<Entry> &entries = sharedEntries();
    for (int i = 0; i < entries.size(); ++i) {
        names.append(entries.at(i).first);
        if (used && i > 0 && entries.at(i).second == stored)
            chosen = i;
    }
    if (used && chosen == 0) {
        qInfo() << "RecordsButtonMenu: the stored microphone is gone, recording without audio";
        settings->setUseAudioDevice(false);
        settings->save();
    }
    m_dropMic->setStringList(names);
    m_dropMic->setCurrentIndex(chosen);
    return chosen;
}

void RecordsButtonMenu::updateMicrophones()
{
    showMicLook(refreshList() != 0);
}

void RecordsButtonMenu::showMicLook(bool microphone)
{
    m_micButton->setGlyph(microphone ? kMicOn : kMicOff);
    m_micButton->setCheckable(!microphone);
    m_micButton->setChecked(!microphone);
}

void RecordsButtonMenu::onChangeButtons(bool isEnable)
{
    // The microphone list is a child of the capture window, not of the bar:
    // a new face (a capture beginning, a recording starting) closes it, so
    // it neither stays over a recording nor comes back with the next window.
    if (m_dropMic)
        m_dropMic->hide();
    if (isEnable)
        updateMicrophones();
    for (QWidget *button :
         {static_cast<QWidget *>(m_micButton), static_cast<QWidget *>(m_galleryButton),
          static_cast<QWidget *>(m_startButton), static_cast<QWidget *>(m_intervalButton)})
        button->setVisible(isEnable);
    m_closeButton->setVisible(!isEnable);
    if (isEnable)
        m_intervalButton->restoreInterval();
}

void RecordsButtonMenu::onMicClicked()
{
    // A click toggles a checkable button; the look stays what the choice made it.
    m_micButton->setChecked(m_micButton->isCheckable());
    if (m_dropMic->isVisible())
        return;
    // The first listing gives the button its look, as a later one leaves it.
    if (m_listed)
        refreshList();
    else
        updateMicrophones();
    qDebug() << "Mic button:clicked currentAudioName:"
             << Globals::instance().settings()->lastAudioDevice();
    m_dropMic->showDrop(cursorPosition(), px250, parentWidget());
}

bool RecordsButtonMenu::closeMicrophoneList()
{
    if (!m_dropMic || !m_dropMic->isVisible())
        return false;
    m_dropMic->hide();
    return true;
}

void RecordsButtonMenu::onMicChosen(int index)
{
    const QList<Entry> &entries = sharedEntries();
    if (index >= entries.size())
        return;
    Settings *settings = Globals::instance().settings();
    if (index >= 1) {
        settings->setLastAudioDevice(entries.at(index).second);
        settings->setUseAudioDevice(true);
    } else {
        settings->setUseAudioDevice(false);
    }
    settings->save();
    showMicLook(index >= 1);
    m_dropMic->hide();
}

void RecordsButtonMenu::fitWidth(int width)
{
    if (this->width() == width)
        return;
    adjustSize();
    setFixedWidth(std::max(width, layout()->sizeHint().width()));
}

void RecordsButtonMenu::clickStart()
{
    if (isVisible() && m_startButton)
        emit m_startButton->clicked(false);
}
