#pragma once

#include "widgets/whitedialogwidgetoverlay.h"

class QCheckBox;
class QLabel;

// An in-window dialog with a caption, a message, an optional check box and
// "Cancel" and "Send". Send (or Return) gives closed(), then send() with
// the check box's state; Cancel (or Escape) gives closed() only. Other keys
// are taken and dropped.
class DialogModalWindow : public WhiteDialogWidgetOverlay
{
    Q_OBJECT

public:
    explicit DialogModalWindow(QWidget *parent);

    void setCaption(const QString &caption);
    void setText(const QString &text);
    // Adds the check box below the labels on the first call.
    void setCheckBoxText(const QString &text);

    QLabel *captionLabel() const { return m_captionLabel; }
    QLabel *textLabel() const { return m_textLabel; }
    QCheckBox *checkBox() const { return m_checkBox; }

signals:
    void send(bool isCheched = false);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_textLabel;
    QLabel *m_captionLabel;
    QCheckBox *m_checkBox = nullptr;
};
