#pragma once

#include <QLabel>
#include <QString>

// A one-line plain-text label that keeps its full text and shows it elided
// at the right to its width, again at every resize.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Keeps the text; it shows from the first resize.
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    QString fullText() const { return m_fullText; }

public slots:
    void setText(const QString &text);
    void clear();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showElided();

    QString m_fullText;
};
