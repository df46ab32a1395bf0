#pragma once

#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QTextCharFormat>
#include <QTextObjectInterface>

class QTextCursor;
class QWidget;

// Object types and format properties of the text objects of the editor's
// document. They live only in the document; nothing stores or sends them.
enum { AttachObjectType = 8095, LineObjectType = 9095 };
enum { AttachWidgetProperty = 1, LineMarkProperty = 2 };

// Lays out an attachment tile as one character of the text: the tile is a
// child widget of the input that the layout sizes like a character, moves
// under its character and shows when the line is painted. The input hides a
// tile when its character leaves the document (onContentsChange).
class AttachDocumentObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // The value of a tile whose character is out of the document.
    static constexpr int Removed = -5;

    explicit AttachDocumentObject(QObject *parent = nullptr);

    // The format of a tile's character; a null widget gives an empty
    // pointer, which takes no room and draws nothing.
    static QTextCharFormat createFormat(QObject *widget);
    // The tile a character format refers to, null when none or gone.
    static QWidget *widgetOf(const QTextFormat &format);

    QSizeF intrinsicSize(QTextDocument *document, int positionInDocument,
                         const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document,
                    int positionInDocument, const QTextFormat &format) override;

    // Hides the tiles whose characters were removed and keeps the recorded
    // positions of the others in step with the edit until the layout
    // reports them again.
    void onContentsChange(QTextDocument *document, int position, int charsRemoved, int charsAdded);
    // Forgets a tile (its widget is left alone).
    void forget(QWidget *widget) { positions.remove(widget); }
    // Whether position is the recorded place of a tile's character.
    bool isTilePosition(int position) const;
    // Removes the line of the text object at the cursor together with the
    // line break before it (the block under the cursor); one character
    // when that selects nothing.
    static void removeObjectLine(QTextCursor &cursor);

    // Tile widget to the document position of its character as the layout
    // last reported it; Removed while the character is out of the document.
    // A tile that is destroyed leaves the record.
    QHash<QWidget *, int> positions;

private:
    void record(QWidget *widget, int position);
};
