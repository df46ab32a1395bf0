#include "widgets/clocklabel.h"

#include "widgets/clocktext.h"

ClockLabel::ClockLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{ }

ClockLabel::ClockLabel(QWidget *parent)
    : QLabel(parent)
{ }

QString ClockLabel::hintKey() const
{
    if (textFormat() == Qt::RichText || wordWrap() || !pixmap(Qt::ReturnByValue).isNull()
        || !ClockText::digitsShareOneWidth(font()))
        return QString();
    const QMargins m = contentsMargins();
    return ClockText::pattern(text())
        + QStringLiteral("|%1|%2 %3 %4 %5|%6|%7|%8|%9")
              .arg(font().key())
              .arg(m.left())
              .arg(m.top())
              .arg(m.right())
              .arg(m.bottom())
              .arg(margin())
              .arg(indent())
              .arg(int(alignment()))
              .arg(frameWidth());
}

QSize ClockLabel::sizeHint() const
{
    ensurePolished(); // the style sheet may set the font
    const QString key = hintKey();
    if (key.isEmpty() || key != m_key) {
        m_hint = QLabel::sizeHint();
        m_minimumHint = QLabel::minimumSizeHint();
        m_key = key;
    }
    return m_hint;
}

QSize ClockLabel::minimumSizeHint() const
{
    sizeHint();
    return m_minimumHint;
}
