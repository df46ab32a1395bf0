#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QLineEdit;

// Asks before an image is sent: the picture, a line of text, and Ok and
// Cancel buttons.
class SendImagePopup : public QWidget
{
    Q_OBJECT

public:
    explicit SendImagePopup(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    QLineEdit *textEdit() const { return m_textEdit; }

signals:
    void ok();
    void cancel();

public slots:
    void okBtnClicked();
    void cancelBtnClicked();

private:
    QLabel *m_previewLabel;
    QLineEdit *m_textEdit;
    QImage m_image;
};
