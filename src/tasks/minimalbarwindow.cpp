#include "tasks/minimalbarwindow.h"

#include "core/settingswriter.h"
#include "core/texthelpers.h"
#include "platform/widgets/stylebackground.h"
#include "tasks/verticallabel.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QBoxLayout>
#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

const QString SettingsGroup = QStringLiteral("MinimalBarWindow/");
const QString PositionKey = QStringLiteral("position");
const QString OrientationKey = QStringLiteral("orientation");
const QColor WindowColor(0x25, 0x36, 0x4a);
const QChar CloseGlyph(0xe850);

bool straddles(const QRect &rect, int edge)
{
    return rect.left() < edge && edge < rect.right();
}

bool straddlesSide(const QRect &rect, const QRect &area)
{
    return straddles(rect, area.left()) || straddles(rect, area.right());
}

// Shifts rect into bounds side by side: left, right, top, bottom.
void confine(QRect &rect, const QRect &bounds)
{
    if (rect.left() < bounds.left())
        rect.moveLeft(bounds.left());
    if (rect.right() > bounds.right())
        rect.moveRight(bounds.right());
    if (rect.top() < bounds.top())
        rect.moveTop(bounds.top());
    if (rect.bottom() > bounds.bottom())
        rect.moveBottom(bounds.bottom());
}

// Pulls each edge of rect that is closer than reach to the same edge of area
// onto it; a later edge in the order left, right, top, bottom wins.
void snap(QRect &rect, const QRect &area, int reach)
{
    if (qAbs(rect.left() - area.left()) < reach)
        rect.moveLeft(area.left());
    if (qAbs(rect.right() - area.right()) < reach)
        rect.moveRight(area.right());
    if (qAbs(rect.top() - area.top()) < reach)
        rect.moveTop(area.top());
    if (qAbs(rect.bottom() - area.bottom()) < reach)
        rect.moveBottom(area.bottom());
}

} // namespace

MinimalBarWindow::MinimalBarWindow(QWidget *parent)
    : QWidget(parent)
    , m_startStopLabel(new ClickableLabel(this))
    , m_taskLabel(new VerticalLabel(this))
    , m_timeLabel(new VerticalLabel(this))
    , m_closeLabel(new ClickableLabel(this))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    readSettings();
    setStyleSheet(QStringLiteral("background-color: %1;color: white;")
                      .arg(WindowColor.name(QColor::HexArgb)));
    applyOrientation();

    QFont textFont = font();
    textFont.setPixelSize(qRound(0.8 * textFont.pixelSize()));
    m_taskLabel->setFont(textFont);
    m_timeLabel->setFont(textFont);
    m_taskLabel->setTextFormat(Qt::PlainText);
    m_timeLabel->setTextFormat(Qt::PlainText);

    m_startStopLabel->setBackgroundColor(WindowColor);
    m_startStopLabel->setHoverBackgroundColor(WindowColor);
    m_closeLabel->setBackgroundColor(Qt::transparent);
    m_closeLabel->setHoverBackgroundColor(Qt::transparent);
    m_closeLabel->setTextColor(Qt::white);
    m_closeLabel->setHoverTextColor(Qt::white);
    QFont glyphFont = textFont;
    glyphFont.setFamily(QStringLiteral("Fontello"));
    glyphFont.setPixelSize(qRound(0.8 * textFont.pixelSize()));
    m_closeLabel->setFont(glyphFont);
    m_closeLabel->setText(QString(CloseGlyph));

    connect(m_startStopLabel, &ClickableLabel::clicked, this, &MinimalBarWindow::startStopClicked);
    connect(m_closeLabel, &ClickableLabel::clicked, this, &QWidget::hide);
    onTimerStopped();
}

MinimalBarWindow::~MinimalBarWindow()
{
    writeSettings();
    qDebug() << "~MinimalBarWindow()";
}

void MinimalBarWindow::readSettings()
{
    const SettingsWriter &settings = SettingsWriter::shared();
    const QPoint fallback(scaledPx(100), scaledPx(100));
    QPoint position = settings.value(SettingsGroup + PositionKey, fallback).toPoint();
    if (!QGuiApplication::screenAt(position))
        position = fallback;
    move(position);
    m_orientation = settings.value(SettingsGroup + OrientationKey, int(Qt::Horizontal)).toInt();
}

void MinimalBarWindow::writeSettings() const
{
    // Written by the settings' thread: the window goes (at the quit) without
    // waiting for the disk; the quit's stop of the writer has it written.
    SettingsWriter::Values values;
    values.put(SettingsGroup + PositionKey, pos());
    values.put(SettingsGroup + OrientationKey, m_orientation);
    SettingsWriter::shared().write(values);
}

void MinimalBarWindow::applyOrientation()
{
    delete m_layout;
    const bool horizontal = m_orientation == Qt::Horizontal;
    if (horizontal) {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(scaledPx(8), scaledPx(4), scaledPx(8), scaledPx(4));
        setFixedSize(scaledPx(330), scaledPx(25));
    } else {
        m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
        m_layout->setContentsMargins(scaledPx(4), scaledPx(8), scaledPx(4), scaledPx(8));
        setFixedSize(scaledPx(25), scaledPx(330));
    }
    m_taskLabel->setOrientation(m_orientation);
    m_timeLabel->setOrientation(m_orientation);
    m_layout->setSpacing(scaledPx(4));
    m_layout->addWidget(m_startStopLabel, 0);
    m_layout->addWidget(m_taskLabel, 1);
    m_layout->addWidget(m_timeLabel, 0);
    m_layout->addWidget(m_closeLabel, 0);
}

// The window is made at start and stays hidden until the user asks for it:
// its pictures are read and scaled when it is shown, not before the main
// window's first page.
void MinimalBarWindow::setButtonPictures(const QString &normal, const QString &hover)
{
    m_pictures = {normal, hover};
    if (isVisible())
        applyButtonPictures();
}

void MinimalBarWindow::applyButtonPictures()
{
    if (m_pictures.first.isEmpty())
        return;
    const QSize size(scaledPx(16), scaledPx(16));
    m_startStopLabel->setScaledPixmaps(QPixmap(m_pictures.first), size, QPixmap(m_pictures.second));
    m_pictures = {};
}

void MinimalBarWindow::setVisible(bool visible)
{
    if (visible)
        applyButtonPictures();
    QWidget::setVisible(visible);
}

void MinimalBarWindow::onTimerStarted()
{
    setButtonPictures(QStringLiteral(":/assets/images/stop_button.png"),
                      QStringLiteral(":/assets/images/stop_button_hover.png"));
    m_closeLabel->hide();
}

void MinimalBarWindow::onTimerStopped()
{
    setButtonPictures(QStringLiteral(":/assets/images/start_button.png"),
                      QStringLiteral(":/assets/images/start_button_hover.png"));
    m_closeLabel->show();
}

void MinimalBarWindow::setSpentTime(int seconds)
{
    m_spentSeconds = seconds;
    // A new text lays the window out again: hidden, as it is while the main
    // window shows, it takes the time once it shows.
    if (isVisible())
        m_timeLabel->setText(formatSeconds(seconds));
}

void MinimalBarWindow::setTaskText(const QString &ticketNum, const QString &note)
{
    m_ticketNum = ticketNum;
    m_note = note;
    updateTaskLabel();
}

void MinimalBarWindow::updateTaskLabel()
{
    const QString text = m_ticketNum + m_note;
    m_taskLabel->setText(text);
    m_startStopLabel->setEnabled(!text.isEmpty());
}

QScreen *MinimalBarWindow::screenUnderWindow()
{
    const QRect g = geometry();
    QScreen *screen
        = QGuiApplication::screenAt(QPoint(g.x() + g.width() / 2, g.y() + g.height() / 2));
    if (!screen)
        screen = m_lastScreen;
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    m_lastScreen = screen;
    return screen;
}

void MinimalBarWindow::moveFloatingWindow(QPoint p)
{
    QScreen *screen = screenUnderWindow();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect desktop = screen->availableVirtualGeometry();

    int turnTo = 0;
    if (m_orientation == Qt::Horizontal) {
        const QRect wanted(p - m_pressOffset, size());
        if (straddlesSide(wanted, area) && area.top() < wanted.top() - scaledPx(45)
            && wanted.bottom() + scaledPx(45) < area.bottom())
            turnTo = Qt::Vertical;
    } else {
        const QRect turned(QPoint(p.x() - m_pressOffset.y(), p.y() - m_pressOffset.x()),
                           size().transposed());
        if (!straddlesSide(turned, area) && area.left() < turned.left()
            && turned.right() < area.right())
            turnTo = Qt::Horizontal;
    }
    if (turnTo) {
        m_orientation = turnTo;
        applyOrientation();
        m_pressOffset = m_pressOffset.transposed();
    }

    QRect rect(p - m_pressOffset, size());
    confine(rect, desktop);
    snap(rect, area, scaledPx(22));
    move(rect.topLeft());
}

void MinimalBarWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_pressOffset = event->localPos().toPoint();
    event->accept();
}

void MinimalBarWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    if (!m_dragMoved) {
        m_dragMoved = true;
        setCursor(Qt::ClosedHandCursor);
    }
    moveFloatingWindow(event->screenPos().toPoint());
    event->accept();
}

void MinimalBarWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_dragMoved)
        emit raiseMainWindow();
    setCursor(Qt::ArrowCursor);
    m_dragging = m_dragMoved = false;
    event->accept();
}

void MinimalBarWindow::paintEvent(QPaintEvent *)
{
    // A plain QWidget paints no style-sheet background of its own.
    paintStyledBackground(this);
}

void MinimalBarWindow::showEvent(QShowEvent *event)
{
    qDebug() << "MinimalBarWindow::showEvent is visible" << isVisible();
    if (m_spentSeconds >= 0)
        m_timeLabel->setText(formatSeconds(m_spentSeconds));
    QWidget::showEvent(event);
}

void MinimalBarWindow::hideEvent(QHideEvent *event)
{
    qDebug() << "MinimalBarWindow::hideEvent is visible" << isVisible();
    QWidget::hideEvent(event);
}
