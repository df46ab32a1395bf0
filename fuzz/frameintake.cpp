// A capture stream as the PipeWire daemon drives it: the negotiated format
// arrives as a Format object (the stream's parameter-changed event), then
// each buffer's first block (data, offset, size, stride, flags) is taken
// into a 32-bit RGB picture of that format, converted or only copied.
//
// Input: a 16-bit length n and n bytes of the Format object's properties,
// then the chunk's offset and size (32 bits each), stride (signed 32 bits)
// and a flags byte, then the block's bytes (its whole mapped size).

#include "fuzzinput.h"
#include "fuzzlog.h"

#include "capture/pipewirescreendevprivate.h"

#include <spa/buffer/buffer.h>
#include <spa/param/param.h>
#include <spa/pod/pod.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A Format object around props, in 8-byte aligned memory as PipeWire hands
// it over; its size is the bytes there are, as the protocol guarantees.
std::vector<std::uint64_t> formatObject(const QByteArray &props)
{
    std::vector<std::uint64_t> memory(2 + (size_t(props.size()) + 7) / 8, 0);
    auto *object = reinterpret_cast<spa_pod_object *>(memory.data());
    object->pod.size = std::uint32_t(sizeof(spa_pod_object_body) + size_t(props.size()));
    object->pod.type = SPA_TYPE_Object;
    object->body.type = SPA_TYPE_OBJECT_Format;
    object->body.id = SPA_PARAM_Format;
    std::memcpy(object + 1, props.constData(), size_t(props.size()));
    return memory;
}

void oneStream(PipewireScreenDevPrivate &d)
{
    d.images = QVector<QImage>(1);
    d.formats = QVector<VideoCaps>(1);
    d.formatRecorded = QVector<bool>(1, false);
    d.convert = QVector<bool>(1, false);
    d.wanted = QVector<bool>(1, false);
    d.firstFrame = QVector<bool>(1, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzLog::silence();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    PipewireScreenDevPrivate d(nullptr);
    oneStream(d);
    PipewireScreenDevPrivate::StreamSlot slot;
    slot.d = &d;
    const std::vector<std::uint64_t> object = formatObject(input.take(input.u16()));
    PipewireScreenDevPrivate::streamParamChangedEvent(
        &slot, SPA_PARAM_Format, reinterpret_cast<const spa_pod *>(object.data()));

    spa_chunk chunk {};
    chunk.offset = input.u32();
    chunk.size = input.u32();
    chunk.stride = std::int32_t(input.u32());
    chunk.flags = input.byte();
    QByteArray bytes = input.rest();
    spa_data block {};
    block.type = SPA_DATA_MemPtr;
    block.maxsize = std::uint32_t(bytes.size());
    block.data = bytes.isEmpty() ? nullptr : bytes.data();
    block.chunk = &chunk;
    spa_buffer buffer {};
    buffer.n_datas = 1;
    buffer.datas = &block;

    const QImage image = d.intake(&buffer, d.formats[0], d.convert[0], slot.pools);
    if (!image.isNull()
        && (image.width() != d.formats[0].width() || image.height() != d.formats[0].height()
            || image.format() != QImage::Format_RGB32)) {
        fprintf(stderr, "frameintake: the picture does not match the stream format\n");
        abort();
    }
    return 0;
}
