#pragma once

#include <QColor>
#include <QLineEdit>

// A field of the sign-in form that can show a short note (an error message)
// across its top edge near the left end, drawn in the border's colour over
// the border line. The owner calls updateStyleSheet() when the text changes
// between empty and not empty: the text colour depends on it.
class LineEditNote : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditNote(QWidget *parent = nullptr);
    explicit LineEditNote(const QString &text, QWidget *parent = nullptr);

    QString note() const { return m_note; }
    QColor borderColor() const { return m_borderColor; }

public slots:
    void setNote(const QString &note);
    void setBorderColor(const QColor &borderColor);
    void updateStyleSheet();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setUp();

    int m_halfFontHeight = 0;
    QString m_note;
    QString m_paddedNote;
    QColor m_borderColor = Qt::blue;
};
