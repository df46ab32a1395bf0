#pragma once

#include <QDialog>

namespace Ui {
class InfoDialog;
}

// The plain message window: one centred text and a "Close" button, above
// other windows, in the application's style. It deletes itself when closed.
class InfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InfoDialog(QWidget *parent = nullptr);
    ~InfoDialog() override;

    void setText(const QString &text);
    QString text() const;

private slots:
    void on_closeButton_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::InfoDialog *ui;
};
