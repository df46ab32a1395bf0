#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

// Edits a tag: a name and a weight (one to six digits) on a white card over
// the dimmed parent window. "Save" reports the fields through changed()
// when at least one is filled; the dialog stays open. A click outside the
// card or Escape closes it, and it deletes itself.
class CategoryDialog : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryDialog(QWidget *parent);

    void setName(const QString &name);
    void setWeight(const QString &weight);
    void setValues(const QString &name, const QString &weight);

    QFrame *card() const { return m_card; }
    QLineEdit *nameField() const { return m_nameField; }
    QLineEdit *weightField() const { return m_weightField; }

signals:
    void changed(const QString &name, const QString &weight);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *addCaption(const QString &text);

    QFrame *m_card;
    QLineEdit *m_nameField;
    QLineEdit *m_weightField;
};
