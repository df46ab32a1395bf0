#include "waitsaved.h"

#include "recording/transcoder.h"
#include "widgets/uimetrics.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

WaitSaved::WaitSaved(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *background = new QWidget(this);
    background->setStyleSheet(
        QStringLiteral("background-color: #80000000;  border-radius: %1px;").arg(2 * scaledPx(3)));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setStyleSheet(
        QStringLiteral(
            "    QProgressBar {border: 2px solid white;  text-align: center; color: white;}\n"
            "    QProgressBar:horizontal {border: 1px solid gray;  background: transparent; }\n"
            "    QProgressBar::chunk:horizontal {background: %1;} ")
            .arg(accentColor.name(QColor::HexArgb)));
    auto *label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #f0f0f0; background: transparent; font-size: %1px;")
                             .arg(scaledPx(15)));
    label->ensurePolished();

    const int width = qMax(scaledPx(250), label->sizeHint().width() + scaledPx(50));
    const int height = scaledPx(100);
    setFixedSize(width, height);
    background->setFixedSize(width, height);
    m_progress->setFixedWidth(width - scaledPx(20));
    label->setFixedWidth(width);

    const int barHeight = m_progress->height();
    const int labelHeight = label->height();
    const int top = (height - 1) / 2 - (barHeight - 1) / 2;
    m_progress->move((width - 1) / 2 - (m_progress->width() - 1) / 2, top + labelHeight / 2);
    label->move(0, top - labelHeight / 2 + scaledPx(2));
    label->show();
    m_progress->show();
}

WaitSaved *WaitSaved::follow(Transcoder *job)
{
    if (!job || !job->isRunning())
        return nullptr;
    auto *overlay
        = new WaitSaved(QStringLiteral("Saving file ") + QFileInfo(job->outputPath()).baseName(),
                        nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    overlay->setValue(0);
    overlay->move(job->centre() - overlay->rect().center());
    overlay->show();
    connect(job, &Transcoder::progressChanged, overlay, &WaitSaved::setValue);
    connect(job, &QObject::destroyed, overlay, &QWidget::close);
    return overlay;
}

void WaitSaved::setValue(int value)
{
    m_progress->setValue(value);
}

int WaitSaved::value() const
{
    return m_progress->value();
}
