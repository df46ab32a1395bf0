#pragma once

#include <QLabel>
#include <QSize>
#include <QString>

// A label for a running clock ("01:02:03"). Its size hints are measured once
// per pattern of digits when the font's digits share one width (see
// ClockText), not for every new text: measuring shapes the text, which costs
// more than painting it.
class ClockLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClockLabel(const QString &text = QString(), QWidget *parent = nullptr);
    explicit ClockLabel(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // What the hints depend on besides the digits; empty when the hints
    // must be measured.
    QString hintKey() const;

    mutable QString m_key;
    mutable QSize m_hint;
    mutable QSize m_minimumHint;
};
