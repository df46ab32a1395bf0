#include "capture_frame/inputframesizelocker.h"

#include "core/globals.h"
#include "core/screenhelpers.h"
#include "widgets/clickablelabel.h"
#include "widgets/lineeditwithfocusgrab.h"
#include "widgets/uimetrics.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegExpValidator>

namespace {

const QString kIconFont = QStringLiteral("Fontello");
const QChar kUnlockGlyph(0xE950);
const QChar kLockGlyph(0xE951);
const QChar kTimesGlyph(0xE874);
const QColor kHoverOrange(0xFC, 0x73, 0x00);

LineEditWithFocusGrab *sizeField(QWidget *parent)
{
    auto *field = new LineEditWithFocusGrab(parent);
    field->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    field->setMinimumSize(10, 0);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

} // namespace

InputFrameSizeLocker::InputFrameSizeLocker(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InputFrameSizeLocker"));
    resize(137, 30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setWindowTitle(QStringLiteral("Frame"));

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frameScaler = new QFrame(this);
    m_frameScaler->setObjectName(QStringLiteral("FrameScaler"));
    m_frameScaler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    m_frameScaler->setFrameShape(QFrame::StyledPanel);
    m_frameScaler->setFrameShadow(QFrame::Raised);
    m_frameScaler->setLineWidth(0);
    auto *fields = new QHBoxLayout(m_frameScaler);
    fields->setSpacing(6);
    fields->setContentsMargins(0, 0, 0, 0);
    m_width = sizeField(m_frameScaler);
    m_asterisk = new QLabel(QStringLiteral("*"), m_frameScaler);
    m_asterisk->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_asterisk->setAlignment(Qt::AlignCenter);
    m_height = sizeField(m_frameScaler);
    fields->addWidget(m_width, 1);
    fields->addWidget(m_asterisk, 0);
    fields->addWidget(m_height, 1);
    layout->addWidget(m_frameScaler);
    m_lock = new ClickableLabel(this);
    m_lock->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_lock);

    setFixedHeight(px30);
    QFont lockFont = m_lock->font();
    lockFont.setFamily(kIconFont);
    m_lock->setFont(lockFont);
    m_lock->setText(kUnlockGlyph);
    auto *validator = new QRegExpValidator(QRegExp(QStringLiteral("^[1-9][0-9]{1,3}")), this);
    for (LineEditWithFocusGrab *field : {m_width, m_height}) {
        field->setValidator(validator);
        field->setText(QStringLiteral("0"));
    }
    m_frameScaler->setStyleSheet(
        QStringLiteral(
            "background-color: black; border: 0px solid transparent; border-radius: %1px")
            .arg(px3));
    m_lock->setTextColor(Qt::white);
    m_lock->setHoverTextColor(kHoverOrange);
    m_lock->setBorderRadius(15, px3);
    showLockLook(false);
    m_lock->adjustSize();
    m_asterisk->setStyleSheet(
        QStringLiteral("background: transparent; border: 0px solid transparent; color: white;"));
    const Globals &hub = Globals::instance();
    if (hub.isFrameSizeLocked()) {
        m_locked = true;
        setEnteredSize(hub.lockedFrameSize());
        showLockLook(true);
    }
    adjustSize();
    m_lock->setFixedWidth(height());
    QFont timesFont(kIconFont);
    timesFont.setPixelSize(std::max(1, height() / 4));
    m_asterisk->setFont(timesFont);
    m_asterisk->setText(kTimesGlyph);

    connect(m_width, &LineEditWithFocusGrab::mouseClicked, m_height, &QLineEdit::editingFinished);
    connect(m_height, &LineEditWithFocusGrab::mouseClicked, m_width, &QLineEdit::editingFinished);
    for (LineEditWithFocusGrab *field : {m_width, m_height}) {
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            field->finishEditing();
            if (parentWidget())
                parentWidget()->setFocus(Qt::OtherFocusReason);
        });
    }
    connect(
        m_width, &QLineEdit::textEdited, this, [this] { onTextEdited(m_width, m_height, true); },
        Qt::DirectConnection);
    connect(
        m_height, &QLineEdit::textEdited, this, [this] { onTextEdited(m_height, m_width, false); },
        Qt::DirectConnection);
    connect(m_lock, &ClickableLabel::clicked, this, &InputFrameSizeLocker::toggleLock);
}

InputFrameSizeLocker::~InputFrameSizeLocker()
{
    Globals &hub = Globals::instance();
    if (m_lockSuspended) {
        m_lockSuspended = false;
        hub.setFrameSizeLocked(true);
    } else {
        hub.setLockedFrameSize(enteredSize());
        hub.setFrameSizeLocked(m_locked);
    }
}

void InputFrameSizeLocker::showLockLook(bool locked)
{
    m_lock->setText(locked ? kLockGlyph : kUnlockGlyph);
    const QColor background = locked ? QColor(Qt::red) : QColor(Qt::black);
    m_lock->setBackgroundColor(background);
    m_lock->setHoverBackgroundColor(background);
}

void InputFrameSizeLocker::onTextEdited(LineEditWithFocusGrab *own, LineEditWithFocusGrab *other,
                                        bool horizontal)
{
    if (!own->isEditing() || own->text().isEmpty())
        return;
    const int n = own->text().toInt();
    const QRect desktop = usableDesktopGeometry();
    const int extent = horizontal ? desktop.width() : desktop.height();
    const int minimum = LineEditWithFocusGrab::minimumValue();
    int value = n;
    if (n > extent) {
        value = extent;
        own->setText(QString::number(extent));
    } else if (n < minimum) {
        return; // still typing
    }
    const int otherValue = other->text().toInt();
    emit sizeEdited(horizontal ? QSize(value, otherValue) : QSize(otherValue, value));
}

void InputFrameSizeLocker::toggleLock()
{
    m_locked = !m_locked;
    Globals &hub = Globals::instance();
    if (m_locked && !m_lockSuspended)
        hub.setLockedFrameSize(enteredSize());
    showLockLook(m_locked);
    hub.setFrameSizeLocked(m_locked);
}

void InputFrameSizeLocker::finishEditingOutside(const QPoint &point)
{
    for (LineEditWithFocusGrab *field : {m_width, m_height}) {
        const QRect area(field->mapTo(parentWidget() ? parentWidget() : this, QPoint(0, 0)),
                         field->size());
        if (area.contains(point))
            return;
    }
    for (LineEditWithFocusGrab *field : {m_width, m_height})
        if (field->isEditing())
            emit field->editingFinished();
}

void InputFrameSizeLocker::setLocked(bool locked)
{
    m_locked = locked;
    showLockLook(locked);
}

QSize InputFrameSizeLocker::enteredSize() const
{
    return QSize(m_width->value(), m_height->value());
}

void InputFrameSizeLocker::setEnteredSize(const QSize &size)
{
    m_width->setText(QString::number(size.width()));
    m_height->setText(QString::number(size.height()));
}

void InputFrameSizeLocker::releaseLockAndSetSize(const QSize &size)
{
    if (m_locked) {
        m_locked = false;
        Globals &hub = Globals::instance();
        hub.setFrameSizeLocked(false);
        if (!m_lockSuspended)
            hub.setLockedFrameSize(enteredSize());
        m_lockSuspended = true;
        showLockLook(false);
    }
    setEnteredSize(size);
}
