#pragma once

#include <QLineEdit>
#include <QSet>

class ClickableLabel;
class QEvent;

// A one-line editor for quick in-place edits. The edit ends with a commit
// (Enter, or a press on the check button at its right end) or a cancel
// (Escape, a press anywhere else in the program, or losing the focus); it
// only reports which, and its owner reads the text and hides it.
class QuickLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit QuickLineEdit(QWidget *parent = nullptr);

    void hideCheck();
    void showCheck();
    // Sets the sheet, polishes at once and fits the check button to it.
    void applyStyleSheet(const QString &styleSheet);
    void updateCheckButton();

    ClickableLabel *checkButton() const { return m_checkButton; }

signals:
    void editFinished();
    void editCancelled();

private slots:
    void onAppMousePressed(QObject *watched, QEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int gap() const;

    ClickableLabel *m_checkButton;
    // The height the check picture was last scaled to.
    int m_checkPictureHeight = -1;
    QSet<QObject *> m_commitWidgets;
    QSet<QObject *> m_keepWidgets;
};
