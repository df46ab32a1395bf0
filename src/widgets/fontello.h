#pragma once

#include <QChar>

// Glyphs of the program's icon font (family "Fontello"). A value's low
// 16 bits are the glyph's code point in the font's private-use range.
namespace Fontello {

enum Charset : int {
    UploadCloud = 0xFE800,
    TriangleDown = 0xFE807,
    Trash = 0xFE809,
    CheckedBox = 0xFE80F,
    Star = 0xFE811,
    StarEmpty = 0xFE814,
    Tag = 0xFE828,
    Send = 0xFE82B,
    ArrowLeft = 0xFE834,
    ArrowRight = 0xFE835,
    ChevronDown = 0xFE836,
    ChevronUp = 0xFE837,
    PlayCircle = 0xFE838,
    Check = 0xFE845,
    Reply = 0xFE848,
    RemoveSelected = 0xFE84B,
    MoveSelected = 0xFE84E,
    Share = 0xFE84F,
    Cross = 0xFE850,
    Briefcase = 0xFE863,
    SaveImage = 0xFE86A,
    RectangleMenu = 0xFE86E,
    More = 0xFE86F,
    FreeDrawMenu = 0xFE871,
    Copy = 0xFE872,
    Asterisk = 0xFE874,
    ArrowMenu = 0xFE875,
    Text = 0xFE876,
    MicrophoneOff = 0xFE877,
    HorizontalRule = 0xFE879,
    Bug = 0xFE8C2,
    OpenFolder = 0xFE8C4,
    Microphone = 0xFE8C5,
    FreeDraw = 0xFE905,
    Line = 0xFE906,
    Rectangle = 0xFE907,
    Close = 0xFE908,
    Undo = 0xFE909,
    Arrow = 0xFE90A,
    FrameUnlocked = 0xFE950,
    FrameLocked = 0xFE951,
};

// The glyph as the one-character text that shows it in the icon font.
inline QChar glyph(Charset symbol)
{
    return QChar(ushort(symbol & 0xffff));
}

} // namespace Fontello
