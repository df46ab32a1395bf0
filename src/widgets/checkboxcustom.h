#pragma once

#include <QColor>
#include <QLabel>

// The box of CheckBoxLabel: one glyph of the program's icon font, the
// checked or the unchecked box, drawn at the top left in grey, darker while
// the pointer is over it.
class CheckBoxCustom : public QLabel
{
    Q_OBJECT

public:
    explicit CheckBoxCustom(QWidget *parent = nullptr);

    bool isChecked() const { return m_checked; }
    // Repaints at once when the state changes; nothing when it does not.
    void setChecked(bool checked);

    static constexpr ushort checkedGlyph = 0xe80f;
    static constexpr ushort uncheckedGlyph = 0xf096;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_checked = false;
    QColor m_glyphColor {0x79, 0x79, 0x79};
    QColor m_glyphHoverColor {0x11, 0x11, 0x11};
    bool m_hovered = false;
};
