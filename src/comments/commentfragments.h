#pragma once

#include <QString>

struct AttachInfo;

// The comment markup of uploaded attachments, as the comment reader
// understands it. Every string is written HTML-escaped and every template
// is filled in one pass, so no name, caption or address can change the
// markup around it or be read as a placeholder.
namespace commentfragments {

// A video; with a caption the captioned form, else the plain form followed
// by a line feed.
QString video(const AttachInfo &record, const QString &caption);
// A picture at its medium size with its caption, or a single blank where
// the caption goes; lineFeed adds one line feed after it.
QString image(const AttachInfo &record, const QString &caption, bool lineFeed);
// A link to a file under its name, followed by a line feed.
QString file(const AttachInfo &record);

// The separator line as the editor's clean-up writes it, and as the reader
// expects it in a stored comment.
QString editorSeparator();
QString storedSeparator();

} // namespace commentfragments
