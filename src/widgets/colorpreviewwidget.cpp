#include "colorpreviewwidget.h"

#include "widgets/uimetrics.h"

#include <QColorDialog>

ColorPreviewWidget::ColorPreviewWidget(QWidget *parent)
    : QLabel(parent)
    , m_colorDialog(new QColorDialog(this))
{
    setMinimumWidth(px50);
    setMaximumHeight(px50);
    setAutoFillBackground(true);
    m_colorDialog->setWindowFlags(Qt::Popup);
    m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);
    connect(m_colorDialog, &QColorDialog::colorSelected, this, &ColorPreviewWidget::changeColor);
}

QColor ColorPreviewWidget::backgroundColor() const
{
    return palette().color(QPalette::Window);
}

void ColorPreviewWidget::changeColor(const QColor &color)
{
    if (color == backgroundColor())
        return;
    setPalette(QPalette(palette().color(QPalette::WindowText), color));
    // The application's style sheet makes every background transparent; the
    // swatch's own sheet comes before it.
    setStyleSheet(QStringLiteral("background-color: rgba(%1, %2, %3, %4);")
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue())
                      .arg(color.alpha()));
    emit colorChanged(color);
}

void ColorPreviewWidget::mousePressEvent(QMouseEvent *)
{
    m_colorDialog->setCurrentColor(backgroundColor());
    m_colorDialog->show();
    if (QWidget *child = m_colorDialog->childAt(50, 230))
        child->hide();
    emit clicked();
}
