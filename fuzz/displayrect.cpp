// The "virtualDisplay" rectangle as seatwatch reads it from the file that
// the user's tavo writes, and the pointer positions it keeps inside that
// rectangle. Whatever the file holds, the rectangle in use must stay a
// plausible desktop, every motion must end inside it, a button event keeps
// the position (even when it brought a new rectangle), and every record
// carries the position.
//
// Input: one byte n, then n bytes of file content, then pointer events of
// nine bytes each: a kind byte and two 32-bit values (motion delta or
// absolute position; kind bits 0x10 and 0x20 make them NaN or infinite).

#include "fuzzinput.h"
#include "fuzzlog.h"

#include "displayrectfile.h"
#include "keyboardstate.h"
#include "recordtranslator.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string g_folder;
std::string g_path;
std::unique_ptr<KeyboardState> g_keyboard;

using FuzzLog::fail;

void writeFile(const QByteArray &content)
{
    const int fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, content.constData(), size_t(content.size())) != content.size())
        fail("cannot write the rectangle file");
    ::close(fd);
}

void removeFolder()
{
    ::unlink(g_path.c_str());
    ::rmdir(g_folder.c_str());
}

double value(std::uint8_t kind, std::int32_t raw)
{
    if (kind & 0x10)
        return std::numeric_limits<double>::quiet_NaN();
    if (kind & 0x20)
        return raw < 0 ? -HUGE_VAL : HUGE_VAL;
    return raw / 4.0;
}

SeatEvent nextEvent(FuzzInput &input, std::uint64_t index)
{
    const std::uint8_t kind = input.byte();
    SeatEvent event;
    event.kind = (kind & 3) == 0 ? SeatEvent::Motion
        : (kind & 3) == 1        ? SeatEvent::AbsoluteMotion
                                 : SeatEvent::Button;
    event.monotonicMs = index * (RecordTranslator::RefreshIntervalMs + 1);
    event.epochMs = index;
    event.code = 272 + (kind >> 6);
    event.pressed = kind & 4;
    event.x = value(kind, std::int32_t(input.u32()));
    event.y = value(kind, std::int32_t(input.u32()));
    return event;
}

void check(const RecordTranslator &translator, const SeatEvent &event, int oldX, int oldY,
           const InputEventRecord::Record &record)
{
    const InputEventRecord::DisplayRect &rect = translator.rect();
    if (!InputEventRecord::isPlausible(rect))
        fail("the rectangle in use is no desktop");
    const int x = translator.x();
    const int y = translator.y();
    if (event.kind == SeatEvent::Button) {
        if (x != oldX || y != oldY)
            fail("a button event moved the pointer");
    } else if (x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) {
        fail("the pointer left the rectangle");
    }
    std::int32_t tag = 0;
    InputEventRecord::Body body {};
    InputEventRecord::unframe(record.data(), record.size(), tag, body);
    const InputEventRecord::MouseEvent mouse = InputEventRecord::decodeMouse(body);
    if (tag != InputEventRecord::MouseTag || mouse.x != translator.x() || mouse.y != translator.y())
        fail("the record does not carry the pointer position");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzLog::silence();
    // On a memory file system where there is one: rewriting a file on disk
    // for every input costs milliseconds.
    const char *tmp = getenv("TMPDIR");
    const bool shm = access("/dev/shm", W_OK) == 0;
    std::string folder = std::string(shm               ? "/dev/shm"
                                         : tmp && *tmp ? tmp
                                                       : "/tmp")
        + "/tavo-fuzz-displayrect.XXXXXX";
    if (!mkdtemp(folder.data()))
        fail("cannot make a folder");
    g_folder = folder;
    g_path = InputEventRecord::virtualDisplayKeyIn(folder);
    atexit(removeFolder);
    KeyboardState::Error error = KeyboardState::NoError;
    g_keyboard = KeyboardState::create(error);
    if (!g_keyboard)
        fail("no keyboard state");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    writeFile(input.take(input.byte()));
    DisplayRectFile file(g_path);
    RecordTranslator translator(&file);
    translator.refreshRect();
    for (std::uint64_t i = 1; !input.atEnd(); ++i) {
        const SeatEvent event = nextEvent(input, i);
        const int oldX = translator.x();
        const int oldY = translator.y();
        const auto record = translator.translate(event, *g_keyboard);
        if (!record)
            fail("a pointer event gave no record");
        check(translator, event, oldX, oldY, *record);
    }
    return 0;
}
