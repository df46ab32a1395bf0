#pragma once

#include <QColor>
#include <QPushButton>

// A square glyph button of the capture tool bars. In the icon look it shows
// its glyph of the icon font; in the colour look (checkable buttons only) a
// dot of its own colour instead. A checked tool button shows its glyph in
// the colour its tool draws with.
class ScreenButton : public QPushButton
{
    Q_OBJECT

public:
    enum ButtonState : qint32 { IconState = 0, ColorState = 1 };
    Q_ENUM(ButtonState)

    // The two style-sheet templates: %1 background, %2 glyph, %3 hover and
    // checked background, %4 hover glyph (#AARRGGBB), %5 the corner radius,
    // %6 the tool colour (#rrggbb).
    static const QString kPlainStyle;
    static const QString kToolStyle;

    ScreenButton(ushort glyph, const QColor &color, const QString &hint, ushort key, bool checkable,
                 QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    ushort key() const { return m_key; }
    QString hint() const { return m_hint; }
    ushort glyph() const { return m_glyph; }
    bool isColorState() const { return m_state == ColorState; }
    ButtonState buttonState() const { return m_state; }

    // The style sheet from the current tool colour in the settings.
    void updateStyleSheet();

public slots:
    void setState(ScreenButton::ButtonState state);

signals:
    void state(ScreenButton::ButtonState state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    ushort m_glyph;
    ButtonState m_state = IconState;
    ushort m_key;
    QString m_hint;
};
