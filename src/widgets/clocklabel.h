#pragma once

#include "widgets/clockglyphs.h"
#include "widgets/clocktext.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

class X11WindowImage;

// A label for a running clock ("01:02:03"). Its size hints are measured once
// per pattern of digits when the font's digits share one width (see
// ClockText), not for every new text: measuring shapes the text, which costs
// more than painting it.
//
// A clock may also paint into a window of its own (setPaintsOwnWindow), so
// that a new time reaches the screen without a round trip to the X server.
class ClockLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClockLabel(const QString &text = QString(), QWidget *parent = nullptr);
    explicit ClockLabel(QWidget *parent);
    ~ClockLabel() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // On X11, gives the label a native child window and puts its picture
    // there with plain PutImage requests instead of painting it into the
    // top-level's backing store: Qt's MIT-SHM backing store syncs with the
    // server (a round trip, which wakes its event reader thread too) before
    // it paints over what it put last, i.e. at every tick of a clock. Only
    // for an opaque label (autoFillBackground, an opaque background) that
    // its parent holds alone (a LayoutFence): a native window shows nothing
    // of what lies under it, and Qt makes a native widget's siblings native
    // too. Elsewhere (another platform or server) nothing changes.
    void setPaintsOwnWindow(bool on);
    bool paintsOwnWindow() const { return m_ownWindow != nullptr; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QPaintEngine *paintEngine() const override;
    QPaintDevice *redirected(QPoint *offset) const override;

private:
    // What the hints depend on besides the digits. Compared field by field:
    // the layout asks for the hints after every new text.
    struct HintKey
    {
        bool measurable = false; // false: the hints must be measured
        QString pattern;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int frameWidth = 0;
        bool operator==(const HintKey &other) const;
    };
    HintKey hintKey() const;
    bool digitsShareOneWidth() const;

    // Paints the label as QLabel does; a plain clock text from the glyphs
    // laid out for its pattern (ClockGlyphs) instead of shaping it anew.
    // With the frame already on the device (frameDrawn), it paints only such
    // a text and refuses (NeedsFrame, nothing painted) a label that QLabel
    // must paint.
    enum class Painted { OwnText, AsQLabel, NeedsFrame };
    Painted paintLabel(QPaintEvent *event, bool frameDrawn = false);
    bool mayDrawOwnText() const;
    // hasStandardStyle(), kept until the style changes: a clock paints every
    // second, its style hardly ever changes.
    bool standardStyle() const;
    static bool hasStandardStyle();
    mutable bool m_styleKnown = false;
    mutable bool m_standardStyle = false;
    QRect textRect() const;
    ClockGlyphs m_glyphs;

    mutable HintKey m_key;
    mutable QSize m_hint;
    mutable QSize m_minimumHint;
    // The font whose digits were last looked at, and what was found.
    mutable ClockText::DigitsMemo m_digits;

    // Painting into the own window: the label's picture, made when an update
    // is due (outside any paint event) and put into the window on each paint
    // event.
    QSize pictureSize() const;
    void makePicture();
    // What the picture's background depends on; looks counts the changes
    // of the style (sheets included), the palette and the parent. A label
    // that draws its own text has its frame in the background too (framed):
    // the frame does not change with the time, and drawing it goes through
    // the style (and the sheet's rules) at every tick otherwise.
    struct BackgroundKey
    {
        QSize size;
        qreal ratio = 0;
        QBrush brush;
        bool autoFill = false;
        bool styled = false;
        int state = 0;
        quint64 looks = 0;
        bool framed = false;
        int frameStyle = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        QRect frameRect;
        bool operator==(const BackgroundKey &other) const;
    };
    BackgroundKey backgroundKey() const;
    void makeBackground(const BackgroundKey &key);
    // Qt moves a native window with its own widget only: when a widget
    // between the label and its native parent moves, the label's window is
    // put where the label now is (as Qt places it when the label moves).
    void followAncestors();
    bool ownWindowMisplaced() const;
    void placeOwnWindowLater();
    QList<QPointer<QWidget>> m_ancestors;
    bool m_placePending = false;
    std::unique_ptr<X11WindowImage> m_ownWindow;
    QImage m_background;
    BackgroundKey m_backgroundKey;
    quint64 m_looks = 0;
    // Whether the last picture had the label's own text: its next background
    // holds the frame.
    bool m_ownText = true;
    mutable QImage m_picture;
    QImage *m_target = nullptr; // where makePicture() paints the label: the picture, its background
};
