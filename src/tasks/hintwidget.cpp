#include "hintwidget.h"

#include "core/globals.h"
#include "core/settings.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

// The close glyph of the program's icon font.
constexpr ushort closeGlyph = 0xe908;
// Until the settings have been read, the bubble keeps the visibility its
// parent gives it.
constexpr int settingsDelayMs = 10;

} // namespace

HintWidget::HintWidget(QWidget *parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setStyleSheet(QStringLiteral("HintWidget {background-color: white; border-radius: %1px; "
                                 "border: 1px solid #dadada; margin-top: %2px;}")
                      .arg(px3 + 1)
                      .arg(px15));

    m_layout = new QHBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("hintWidgetLayout"));

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_hint->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_hint, 1);

    m_closeButton = new ClickableLabel(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    QFont glyphFont = m_closeButton->font();
    glyphFont.setFamily(QStringLiteral("Fontello"));
    m_closeButton->setFont(glyphFont);
    m_closeButton->setText(QString(QChar(closeGlyph)));
    m_closeButton->setFixedSize(px25, px25);
    m_closeButton->setTextColor(Qt::gray);
    m_closeButton->setHoverTextColor(Qt::gray);
    m_closeButton->setRadius(px3);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_layout->addWidget(m_closeButton);

    connect(m_closeButton, &ClickableLabel::clicked, this, &HintWidget::onCloseClicked);

    QTimer::singleShot(settingsDelayMs, Qt::PreciseTimer, this, [this] {
        setHintEnabled(Globals::instance().settings()->showHintAboutApp());
    });
}

void HintWidget::updateHint()
{
    if (!m_hint->text().isEmpty() || !m_hintEnabled)
        return;
    m_hint->setText(Globals::randomCaptureHint());
    adjustSize();
}

void HintWidget::setHintEnabled(bool enabled)
{
    m_hintEnabled = enabled;
    setVisible(enabled);
}

void HintWidget::clearHint()
{
    m_hint->clear();
}

void HintWidget::onCloseClicked()
{
    setHintEnabled(false);
    m_hint->clear();
    emit hintUpdated();
}
