// The comment editor's draft as it is sent: text typed or pasted into the
// input, separator lines, pictures and videos embedded in the text (with or
// without their upload's reply) and files attached below, cleaned up and
// assembled into the comment's HTML. Read back as the comment reader
// parses it:
// - the shown text is what was typed, with the names and captions of the
//   attachments where they stand, white space aside: no typed character is
//   lost or read as markup;
// - the attachments are there in their order, each once, with the
//   addresses of its record.
//
// Input: a list of steps, each a byte that picks it and its bytes: typed
// text (a length byte, then UTF-8), a separator line, an embedded picture or
// video with its reply, an embedded one whose upload has no reply, a file
// attached below. An attachment is a byte for its kind (video, picture,
// file), a length byte, its name and address on two lines, and a byte that
// says whether it has a caption.

#include "fuzzapp.h"
#include "fuzzhtml.h"
#include "fuzzinput.h"
#include "fuzzlog.h"

#include "comments/attachdocumentobject.h"
#include "comments/attachwidget.h"
#include "comments/baseeditor.h"
#include "comments/commenttextedit.h"
#include "platform/html/htmldocument.h"

#include <QPointer>
#include <QTextCursor>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using html::HtmlDocument;
using html::HtmlNode;

namespace {

using FuzzLog::fail;

class Editor : public BaseEditor
{
public:
    using BaseEditor::attachments;
    using BaseEditor::textEdit;
};

// The input's upload records, protected in the input.
struct InputAccess : CommentTextEdit
{
    using CommentTextEdit::inlineAttachments;
};
constexpr auto kInlineRecords = &InputAccess::inlineAttachments;

QString withoutSpace(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

// A text as the reader's parser reads it: a NUL goes, and the characters it
// takes for no text (controls other than white space, non-characters) read
// as U+FFFD, whether written or typed.
QString asRead(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const uint c = text.at(i).isHighSurrogate() && i + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
            : text.at(i).unicode();
        const int width = c > 0xffff ? 2 : 1;
        if (c == 0) {
            continue;
        } else if ((c >= 0x1 && c <= 0x8) || c == 0xb || (c >= 0xe && c <= 0x1f)
                   || (c >= 0x7f && c <= 0x9f) || (c >= 0xfdd0 && c <= 0xfdef)
                   || (c & 0xfffe) == 0xfffe) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += text.mid(i, width);
        }
        i += width - 1;
    }
    return out;
}

// Addresses and names as the service gives them: no carriage return or NUL,
// which HTML cannot carry unchanged in an attribute.
QString serviceText(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.remove(QLatin1Char('\r'));
    text.remove(QChar(0));
    return text;
}

struct Expected
{
    QString text; // what the reader shows, in order
    QString typed; // only what was typed, untouched
    QStringList ids; // the attachments' data-id values, in order
    QHash<QString, QString> addresses; // data-id -> the address it must carry
};

AttachInfo record(FuzzInput &input, int id)
{
    AttachInfo made;
    made.id = id;
    const int kind = input.pick(3);
    made.isVideo = kind == 0;
    made.isImage = kind == 1;
    const QByteArray bytes = input.take(input.pick(48));
    const int cut = bytes.indexOf('\n');
    made.fileName = serviceText(cut < 0 ? bytes : bytes.left(cut));
    made.fileUrl = serviceText(cut < 0 ? QByteArray("https://f.test/x") : bytes.mid(cut + 1));
    made.mediumUrl = made.fileUrl + QStringLiteral("?m");
    made.caption = input.pick(2) ? made.fileName : QString();
    made.mimeType = QStringLiteral("video/mp4");
    made.fileWidth = made.mediumWidth = 10;
    made.fileHeight = made.mediumHeight = 10;
    return made;
}

// What the reader shows of an attachment, and the address it must carry.
void expect(Expected &expected, const AttachInfo &made, bool embedded)
{
    if (embedded && !made.isImage && !made.isVideo)
        return; // an embedded file writes nothing
    const QString id = QString::number(made.id);
    expected.ids << id;
    if (made.isImage) {
        expected.text += embedded ? QString() : made.caption;
        expected.addresses.insert(id, made.mediumUrl);
    } else if (made.isVideo) {
        expected.text += embedded ? QString() : made.caption;
        expected.addresses.insert(id, made.fileUrl);
    } else {
        expected.text += made.fileName;
        expected.addresses.insert(id, made.fileUrl);
    }
}

void embedTile(CommentTextEdit *input, int n, const AttachInfo *made,
               QVector<QPointer<AttachWidget>> &tiles)
{
    if (made)
        (input->*kInlineRecords).insert(n, *made);
    auto *tile = new AttachWidget(QStringLiteral("t.png"), nullptr, input, true);
    tile->setIndex(n);
    tiles << tile;
    QTextCursor cursor = input->textCursor();
    cursor.insertText(QStringLiteral("\r\n"));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                      AttachDocumentObject::createFormat(tile));
    cursor.insertText(QStringLiteral("\r\n"), QTextCharFormat());
    input->setTextCursor(cursor);
}

Expected draft(Editor &editor, FuzzInput &input, QVector<QPointer<AttachWidget>> &tiles)
{
    Expected expected;
    CommentTextEdit *text = editor.textEdit;
    int nextId = 100;
    for (int step = 0; step < 24 && !input.atEnd(); ++step) {
        switch (input.pick(5)) {
        case 0: {
            // A vertical tab is white space to the clean-up, which trims it,
            // and no text to the reader's parser: typed as a blank here.
            const QString typed = QString::fromUtf8(input.take(input.pick(64)))
                                      .replace(QChar(0xb), QLatin1Char(' '));
            text->textCursor().insertText(typed);
            expected.text += typed;
            expected.typed += typed;
            break;
        }
        case 1:
            text->insertSeparatorLine();
            break;
        case 2: {
            AttachInfo made = record(input, nextId++);
            made.caption.clear(); // an embedded one's caption is its tile's
            embedTile(text, step, &made, tiles);
            expect(expected, made, true);
            break;
        }
        case 3:
            embedTile(text, step, nullptr, tiles);
            break;
        default: {
            const AttachInfo made = record(input, nextId++);
            editor.attachments().insert(step, made);
            break;
        }
        }
    }
    for (const AttachInfo &made : qAsConst(editor.attachments()))
        expect(expected, made, false);
    return expected;
}

void check(const QString &sent, const Expected &expected)
{
    const HtmlDocument document = HtmlDocument::parse(sent);
    const HtmlNode body = document.body();
    if (body.isNull())
        fail("no body", sent);
    const QString shown = withoutSpace(FuzzHtml::textOf(body));
    const QString wanted = withoutSpace(asRead(expected.text));
    if (shown != wanted)
        fail("shown text differs",
             QString::fromLatin1(shown.toUtf8().toHex(' ')) + QStringLiteral(" | expected ")
                 + QString::fromLatin1(wanted.toUtf8().toHex(' ')) + QStringLiteral(" | sent ")
                 + sent);
    QStringList ids;
    QVector<HtmlNode> attachments;
    for (const QString &kind :
         {QStringLiteral("bu-image"), QStringLiteral("bu-video"), QStringLiteral("bu-file")})
        attachments += body.elementsByClass(kind);
    std::sort(attachments.begin(), attachments.end(), [](const HtmlNode &a, const HtmlNode &b) {
        return a.sourceOffset() < b.sourceOffset();
    });
    for (const HtmlNode &marked : qAsConst(attachments)) {
        const QString id = marked.attribute(QStringLiteral("data-id"));
        ids << id;
        const QString address = marked.hasClass(QStringLiteral("bu-image"))
            ? marked.attribute(QStringLiteral("src"))
            : marked.hasClass(QStringLiteral("bu-video"))
            ? marked.elementsByTag(QStringLiteral("source"))
                  .value(0)
                  .attribute(QStringLiteral("src"))
            : marked.attribute(QStringLiteral("href"));
        if (address != asRead(expected.addresses.value(id)))
            fail("address changed", address + QStringLiteral(" | ") + sent);
    }
    if (ids != expected.ids)
        fail("attachments differ",
             ids.join(QLatin1Char(',')) + QStringLiteral(" | expected ")
                 + expected.ids.join(QLatin1Char(',')));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Editor *editor = new Editor; // lives for the whole run
    FuzzInput input(data, size);
    QVector<QPointer<AttachWidget>> tiles;
    const Expected expected = draft(*editor, input, tiles);
    QString sent;
    const BaseEditor::Draft made = editor->composeCommentHtml(&sent);
    if (made == BaseEditor::Draft::Empty) {
        if (!expected.typed.isEmpty() || !editor->attachments().isEmpty())
            fail("a draft with text sent nothing", expected.typed);
    } else if (made == BaseEditor::Draft::Ready) {
        check(sent, expected);
    }
    editor->textEdit->clearAll();
    editor->attachments().clear();
    qDeleteAll(tiles);
    FuzzApp::settle();
    return 0;
}
