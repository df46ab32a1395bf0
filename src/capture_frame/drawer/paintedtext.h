#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QTimer>

#include <functional>

// One line of text placed at a point of the screenshot, with a caret, a
// selection and word-wise editing. Only the space character separates
// words. The canvas feeds it clicks and keys; it knows nothing of keys.
class PaintedText : public PaintedObject
{
public:
    // Milliseconds of the current second, 0 ... 999; the caret shows while
    // it is above 500.
    using Clock = std::function<int()>;

    // pos: left end of the baseline; size: text size in interface units.
    PaintedText(const QPoint &pos, QString text, int size, const QColor &color);

    int type() const override { return 3; }
    void paint(QPainter *painter) override;
    bool contains(const QPoint &point) const override;
    void moveBy(int dx, int dy) override;
    bool isEmpty() const override;
    QRect boundingRect() const override;

    void setTextSize(int size);

    // Editing; none emits a signal, the canvas repaints.
    void insert(const QString &s);
    void backspace();
    void deleteForward(bool byWord);
    // steps: 1 one right, above 1 to the end, 0 or -1 one left, below -1 to
    // the start.
    void moveCaret(int steps, bool keepAnchor, bool byWord);
    // Puts the caret at the character boundary nearest to point when point
    // is on the text or within the frame tolerance around it.
    void setCaretAt(const QPoint &point, bool keepAnchor);
    void selectWord();
    QString selectedText() const;

    bool isInsideWord() const;
    bool selectionIsWholeWords() const;
    int selectionStart() const;
    int selectionLength() const;
    bool hasSelection() const { return m_anchor >= 0; }

    QString text() const { return m_text; }
    QPoint position() const { return m_pos; }
    QFont font() const { return m_font; }
    QColor color() const { return m_color; }
    int caret() const { return m_caret; }
    int anchor() const { return m_anchor; }

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The single-shot timer that repaints the blinking caret.
    const QTimer &blinkTimer() const { return m_blink; }

protected:
    void highlightChanged() override;

private:
    int advance(int characters) const;
    QRect textRect() const;

    QPoint m_pos;
    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_caret = 0;
    int m_anchor = -1;
    Clock m_clock;
    QTimer m_blink;
};
