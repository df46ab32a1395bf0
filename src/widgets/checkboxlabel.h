#pragma once

#include <QFrame>

class CheckBoxCustom;
class QHBoxLayout;
class QLabel;

// The toolkit's check box: a frame holding an icon-font box and an optional
// text. A left press followed by a release inside toggles it and emits
// checked(); setChecked() changes the state silently. The frame's hover
// background comes from its style sheet.
class CheckBoxLabel : public QFrame
{
    Q_OBJECT

public:
    explicit CheckBoxLabel(QWidget *parent = nullptr);

    // Shows the text beside the box; an empty text hides the text label.
    void setText(const QString &text);
    void setChecked(bool checked);
    bool isChecked() const;
    // Rounds the hover background with the radius on every corner.
    void setCornerRadius(int radius);

    CheckBoxCustom *box() const { return m_box; }
    QLabel *textLabel() const { return m_textLabel; }

signals:
    void checked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_checked = false;
    bool m_pressed = false;
    CheckBoxCustom *m_box;
    QLabel *m_textLabel;
    QHBoxLayout *m_layout;
};
