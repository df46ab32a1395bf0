#include "capture_frame/capturecontrols.h"

#include "capture_frame/videorecindicatorlabel.h"
#include "core/screenhelpers.h"
#include "widgets/eventfilters.h"
#include "widgets/styledwidget.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>
#include <utility>

namespace {

const QString kControlsStyle
    = QStringLiteral("#controlsWidget { background-color: rgba(0,0,0,0.01); }");
const QString kStopStyle
    = QStringLiteral("#recordButton       { background-color: rgba(0,0,0,%2); border-radius: %1px }"
                     "#recordButton:hover { background-color: #222222; border-radius: %1px }");
const QString kStopStyleNoHover = QStringLiteral(
    "#recordButton       { background-color: rgba(0,0,0,%2); border-radius: %1px }");
const QString kStopStyleHovered
    = QStringLiteral("#recordButton { background-color: #222222; border-radius: %1px }");

} // namespace

CaptureControls::CaptureControls(QWidget *window, std::function<bool()> recording)
    : QObject(window)
    , m_recording(std::move(recording))
    , m_widget(new StyledWidget(window))
{
    m_widget->setObjectName(QStringLiteral("controlsWidget"));
    m_widget->setStyleSheet(kControlsStyle);
    m_widget->setCursor(Qt::ArrowCursor);
    m_widget->setContentsMargins(px10, px10, px10, px10);
    m_widget->setMouseTracking(true);
    m_layout = new QHBoxLayout(m_widget);
    m_layout->setSpacing(px14);
    m_layout->setContentsMargins(px2, px2, px2, px2);

    m_cancelButton
        = new QPushButton(QCoreApplication::translate("CaptureFrame", "Cancel"), m_widget);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setCursor(Qt::PointingHandCursor);
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setFixedWidth(px100);
    connect(m_cancelButton, &QPushButton::clicked, this, &CaptureControls::cancelClicked);

    m_stopButton = new StyledWidget(m_widget);
    m_stopButton->setObjectName(QStringLiteral("recordButton"));
    m_stopButton->setContentsMargins(px10, 0, px10, 0);
    auto *stopLayout = new QHBoxLayout(m_stopButton);
    m_recIndicator = new VideoRecIndicatorLabel(px15, m_stopButton);
    auto *stopLabel = new QLabel(QCoreApplication::translate("CaptureFrame", "STOP"), m_stopButton);
    stopLabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold"));
    stopLayout->addWidget(m_recIndicator);
    stopLayout->addWidget(stopLabel);
    setStopStyle(kStopStyle);
    m_layout->addWidget(m_cancelButton);
    m_layout->addWidget(m_stopButton);

    m_cancelWidget = new StyledWidget(window);
    m_cancelWidget->setObjectName(QStringLiteral("cancelWidget"));
    m_cancelWidget->setStyleSheet(
        QStringLiteral("#cancelWidget { background-color: rgba(0,0,0,0.01);}"));
    m_cancelWidget->setCursor(Qt::ArrowCursor);
    installFilters();
}

void CaptureControls::installFilters()
{
    const auto stopOnPress = [this](QMouseEvent *event) {
        if (!m_recording() || !event || event->button() != Qt::LeftButton)
            return false;
        emit stopPressed();
        return true;
    };
    const auto leaveControls = [this](QEvent *) {
        m_widget->setStyleSheet(kControlsStyle);
        emit left();
        if (!m_recording())
            return false;
        qDebug() << "CaptureFrame::mouse leave controlsWidget";
        m_widget->unsetCursor();
        setStopStyle(kStopStyleNoHover);
        return true;
    };
    m_widget->installEventFilter(new EventFilter(m_widget, QEvent::Enter, [this](QEvent *) {
        if (!m_recording())
            return false;
        m_widget->setCursor(Qt::PointingHandCursor);
        m_stopButton->setStyleSheet(kStopStyleHovered.arg(px3));
        return true;
    }));
    m_widget->installEventFilter(new EventFilter(m_widget, QEvent::Leave, leaveControls));
    m_widget->installEventFilter(
        new MouseEventFilter(m_widget, QEvent::MouseButtonPress, stopOnPress));
    m_stopButton->installEventFilter(
        new MouseEventFilter(m_stopButton, QEvent::MouseButtonPress, stopOnPress));
    m_stopButton->installEventFilter(new EventFilter(m_stopButton, QEvent::Enter, [this](QEvent *) {
        if (!m_recording())
            return false;
        qDebug() << "CaptureFrame::mouse enter m_recordButton";
        m_stopButton->setCursor(Qt::PointingHandCursor);
        return true;
    }));
    m_stopButton->installEventFilter(
        new EventFilter(m_stopButton, QEvent::Leave, [this, leaveControls](QEvent *event) {
            if (!m_recording()) {
                leaveControls(event);
                return false;
            }
            qDebug() << "CaptureFrame::mouse leave m_recordButton";
            m_stopButton->unsetCursor();
            setStopStyle(kStopStyleNoHover);
            return true;
        }));
}

void CaptureControls::setStopOpacity(double opacity)
{
    m_stopOpacity = opacity;
    setStopStyle(kStopStyle);
}

void CaptureControls::setStopStyle(const QString &style)
{
    // Rounded first, so that 1 - 0.7 reads "0.3".
    const double transparency = std::round((1 - m_stopOpacity) * 1e6) / 1e6;
    const QString alpha = QString::number(transparency, 'g', QLocale::FloatingPointShortest);
    m_stopButton->setStyleSheet(style.arg(px3).arg(alpha));
}

void CaptureControls::showFor(Shown state)
{
    switch (state) {
    case Shown::Recording:
        m_stopButton->show();
        m_recIndicator->show();
        m_cancelButton->hide();
        break;
    case Shown::Video:
        m_cancelWidget->hide();
        m_stopButton->hide();
        m_recIndicator->hide();
        m_cancelButton->show();
        break;
    case Shown::Screenshot:
    case Shown::ScreenshotSelecting:
        m_stopButton->hide();
        m_recIndicator->hide();
        m_cancelButton->hide();
        if (state == Shown::ScreenshotSelecting)
            m_cancelWidget->show();
        break;
    }
}

void CaptureControls::place(int position, const QRect &w, const QRect &av, bool video)
{
    QRect c(QPoint(), m_widget->sizeHint());
    QRect k(QPoint(), m_cancelWidget->sizeHint().expandedTo(QSize(0, 0)));
    k.moveBottomLeft(av.bottomLeft());
    switch (position) {
    case 0:
        c.moveTopLeft(w.topLeft());
        m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    case 1:
        c.moveTopRight(w.topRight());
        m_layout->setAlignment(Qt::AlignRight | Qt::AlignTop);
        break;
    case 2:
        c.moveBottomLeft(w.bottomLeft());
        m_layout->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        k.moveBottomRight(av.bottomRight());
        break;
    case 3:
        c.moveBottomRight(w.bottomRight());
        m_layout->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        break;
    default:
        break;
    }
    m_widget->setGeometry(c);
    m_cancelWidget->setGeometry(k);
    m_layout->setSpacing(video ? 0 : px14);
    m_layout->setContentsMargins(px2, px2, px2, px2);
}

void CaptureControls::refreshWorkArea()
{
    m_workArea = ControlsPlacement::readRootWorkArea();
}

QRect CaptureControls::availableGeometry(QScreen *screen, int position) const
{
    const QRect s = screenGeometry(screen);
    const QRect a = screenAvailableGeometry(screen);
    if (a.height() != s.height() || !m_workArea)
        return a;
    return ControlsPlacement::adjustedAvailable(a, *m_workArea, position);
}

QRect CaptureControls::placeOn(QScreen *screen, int position, bool available, bool video)
{
    QWidget *window = m_widget->parentWidget();
    const QRect a = availableGeometry(screen, position);
    const QRect ref = available ? a : screenGeometry(screen);
    const double dpr = window->devicePixelRatioF();
    const auto mapped = [window, dpr](const QPoint &global) {
        const QPoint p = window->mapFromGlobal(global);
        return QPoint(qRound(p.x() / dpr), qRound(p.y() / dpr));
    };
    const QRect w(mapped(ref.topLeft()), ref.size());
    place(position, w, QRect(mapped(a.topLeft()), a.size()), video);
    return w;
}
