#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class BusySpinner;

// A filled, rounded button with white text that can show a spinner in place
// of its text while its owner waits. Any mouse button arms it; a release
// inside emits clicked(). While the spinner turns the button is disabled.
//
// stopSpinner() always enables the button again, also when it was disabled
// before startSpinner(): an owner that wants it to stay disabled disables it
// after stopping the spinner.
class ButtonLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ButtonLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The background when not hovered; shows from the next look change.
    void setColor(const QColor &color) { m_normalBackground = color; }
    // The background when hovered; shows the normal look at once.
    void setHoverColor(const QColor &color);

    // The text shown when not busy.
    QString labelText() const { return m_labelText; }
    bool isSpinning() const;
    // The spinner, made at the first resize or start; null before.
    BusySpinner *spinner() const { return m_spinner; }

public slots:
    void setText(const QString &text);
    void startSpinner();
    void stopSpinner();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The sheet's declarations for one background.
    static QString lookDeclarations(const QColor &background);
    void applyLook(bool hover);
    BusySpinner *ensureSpinner();

    bool m_pressed = false;
    QString m_labelText;
    BusySpinner *m_spinner = nullptr;
    QColor m_normalBackground;
    QColor m_hoverBackground;
};
