#pragma once

#include <QColor>
#include <QLineEdit>

// A field of the sign-in form that can show a short note (an error message)
// on its top edge near the left end, drawn in the border's colour on a light
// plate over the border line, in a smaller font than the field's. While a
// note shows, the typed text moves down, clear of it. The owner calls
// updateStyleSheet() when the text changes between empty and not empty: the
// text colour depends on it.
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
    // Where the note is drawn, and in which font.
    QRect noteRect() const;
    QFont noteFont() const;

    QString m_note;
    QString m_paddedNote;
    QColor m_borderColor = Qt::blue;
};
