#pragma once

#include <QFont>
#include <QString>

// Clock texts such as "01:02:03" that differ only in their digits take one
// width in a font whose ten digits share one advance (tabular figures, as
// interface fonts have them), so a running clock needs measuring once per
// pattern of digits rather than every second. GUI thread only.
namespace ClockText {

// The text with every digit made '0'.
QString pattern(const QString &text);
// True when the ten digits of the font have one advance (measured).
bool digitsShareOneWidth(const QFont &font);

// digitsShareOneWidth() of the last font asked, measured again only when the
// font changes; a clock keeps one.
class DigitsMemo
{
public:
    bool shareOneWidth(const QFont &font);

private:
    QFont m_font;
    bool m_known = false;
    bool m_share = false;
};

} // namespace ClockText
