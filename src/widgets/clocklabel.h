#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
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
    // What the hints depend on besides the digits. Compared field by field:
    // the layout asks for the hints after every new text.
    struct HintKey
    {
        bool measurable = false; // false: the hints must be measured
        QString pattern;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int frameWidth = 0;
        bool operator==(const HintKey &other) const;
    };
    HintKey hintKey() const;
    bool digitsShareOneWidth() const;

    mutable HintKey m_key;
    mutable QSize m_hint;
    mutable QSize m_minimumHint;
    // The font whose digits were last looked at, and what was found.
    mutable QFont m_digitsFont;
    mutable bool m_digitsKnown = false;
    mutable bool m_digitsShare = false;
};
