#include "tasks/quicklineedit.h"

#include "core/appeventfilter.h"
#include "core/globals.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPixmap>

QuickLineEdit::QuickLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_checkButton(new ClickableLabel(this))
{
    m_commitWidgets.insert(m_checkButton);
    m_keepWidgets.insert(this);
    connect(this, &QLineEdit::returnPressed, this, &QuickLineEdit::editFinished);
    connect(Globals::instance().appEventFilter(), &AppEventFilter::mousePressed, this,
            &QuickLineEdit::onAppMousePressed);
    setContentsMargins(0, 0, 0, 0);
}

int QuickLineEdit::gap() const
{
    return px1 > 0 ? px1 : 1;
}

void QuickLineEdit::hideCheck()
{
    m_checkButton->hide();
}

void QuickLineEdit::showCheck()
{
    m_checkButton->show();
}

void QuickLineEdit::applyStyleSheet(const QString &styleSheet)
{
    setStyleSheet(styleSheet);
    ensurePolished();
    updateCheckButton();
}

void QuickLineEdit::updateCheckButton()
{
    const int side = height() - 2 * gap();
    const int pictureHeight = qMin(contentsRect().height() / 2, fontMetrics().height());
    // Resizes and restyles mostly keep the height: the scaled picture stays.
    if (pictureHeight != m_checkPictureHeight) {
        m_checkPictureHeight = pictureHeight;
        const QPixmap check(QStringLiteral(":/assets/images/checked.svg"));
        m_checkButton->setPixmapsScaledToHeight(check, pictureHeight, check);
    }
    m_checkButton->setCursor(Qt::PointingHandCursor);
    m_checkButton->setFixedSize(qMax(side, 0), qMax(side, 0));
    QMargins margins = textMargins();
    margins.setRight(side);
    setTextMargins(margins);
}

void QuickLineEdit::onAppMousePressed(QObject *watched, QEvent *)
{
    if (!hasFocus())
        return;
    if (m_commitWidgets.contains(watched))
        emit editFinished();
    else if (!m_keepWidgets.contains(watched))
        emit editCancelled();
}

void QuickLineEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        emit editCancelled();
}

void QuickLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason)
        emit editCancelled();
}

void QuickLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateCheckButton();
    const int g = gap();
    m_checkButton->move(width() - m_checkButton->width() - g,
                        (height() - 1) / 2 - (m_checkButton->height() - 1) / 2);
}
