#pragma once

#include <QComboBox>

// Combo boxes of one look: a rounded field with the arrow picture and a
// frameless, translucent pop-up list with a soft shadow that lines up with
// the field. CustomQComboBox has a white field and opens where Qt puts the
// list; CustomQComboBoxUp has a grey field and always opens upwards.
//
// Creating either turns the combo opening animation off for the whole
// application.
class CustomQComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CustomQComboBox(QWidget *parent = nullptr);

    // The widget's own style sheet for the current interface metrics.
    static QString styleSheetText();

protected:
    // The wheel turns the choice only once the field has the focus; else it
    // goes on to the page that holds the field, which scrolls.
    void wheelEvent(QWheelEvent *event) override;
};

class CustomQComboBoxUp : public QComboBox
{
    Q_OBJECT

public:
    explicit CustomQComboBoxUp(QWidget *parent = nullptr);

    static QString styleSheetText();
};
