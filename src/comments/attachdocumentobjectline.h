#pragma once

#include <QObject>
#include <QSizeF>
#include <QTextCharFormat>
#include <QTextObjectInterface>

// A separator line across the text, as one character: as wide as the
// document and twice the base font size high, a light grey line in its
// middle.
class AttachDocumentObjectLine : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit AttachDocumentObjectLine(QObject *parent = nullptr);

    static QTextCharFormat createFormat();

    QSizeF intrinsicSize(QTextDocument *document, int positionInDocument,
                         const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document,
                    int positionInDocument, const QTextFormat &format) override;
};
