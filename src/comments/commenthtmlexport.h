#pragma once

#include "comments/attachinfo.h"

#include <QMap>
#include <QString>

class QTextCharFormat;
class QTextDocument;

// The clean-up that turns the comment input's document into comment HTML:
// a whole document whose body holds one div element per line, separator
// lines as "<div><hr /></div>" and each embedded upload that has its reply
// as its fragment, as a block of its own. It works on a copy: the document,
// its undo history and its tiles stay as they are.
class CommentHtmlExport
{
public:
    // uploads: the input's inline upload records by upload number, which
    // its tiles name.
    CommentHtmlExport(const QTextDocument &document, const QMap<int, AttachInfo> &uploads);

    QString html() const;

private:
    // The fragment of an embedded tile, when the character's tile has an
    // upload record; false leaves the character as it is.
    bool tileFragment(const QTextCharFormat &format, QString &fragment) const;

    const QTextDocument &m_document;
    const QMap<int, AttachInfo> &m_uploads;
};

// One line of body HTML as div elements: a line holding a div stays as it
// is, an empty one gives nothing, line breaks split it with an empty line
// between the parts.
QString wrapHtmlLine(const QString &line);
