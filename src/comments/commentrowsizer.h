#pragma once

#include <QCache>
#include <QFont>
#include <QHash>
#include <QString>

#include <memory>

class CommentAudioLabel;
class CommentFile;
class QStyleOptionViewItem;
class QTextDocument;
struct CommentItem;

// Measures the content of the comment rows: heights are kept per row in the
// cache it is given; a text row's document, laid out to be measured, is kept
// until the row is rendered, so that rendering does not lay it out again.
class CommentRowSizer
{
public:
    // At most this many measured documents wait for their row's rendering.
    static constexpr int MeasuredTextRows = 64;

    // rowHeights: row number -> content height, the delegate's cache.
    explicit CommentRowSizer(QHash<int, int> &rowHeights);
    ~CommentRowSizer();

    // The part of a row's height its content takes.
    int contentHeight(const QStyleOptionViewItem &option, int row, const CommentItem &item) const;
    // The text row's document laid out for its height, taken out of the
    // cache, when it was laid out from that html at that width and font;
    // else a new one.
    std::unique_ptr<QTextDocument> takeRowDocument(int row, const QString &html, int width,
                                                   const QFont &font) const;
    // Drops the measured document of one row, or of all.
    void forget(int row);
    void clear();

private:
    struct MeasuredText;

    // How tall a voice-message row's player is for that attachment.
    int audioRowHeight(const CommentFile *file) const;

    QHash<int, int> &m_rowHeights;
    mutable QCache<int, MeasuredText> m_measured;
    // One label, never shown, measures every voice-message row.
    mutable std::unique_ptr<CommentAudioLabel> m_audioMeasure;
};
