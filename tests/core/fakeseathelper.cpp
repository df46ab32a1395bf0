// Stands in for the input helper: writes scripted records to standard output
// and ends as the mode says.
#include "inputeventrecord.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

using namespace InputEventRecord;

static void put(const void *data, size_t size)
{
    fwrite(data, 1, size, stdout);
    fflush(stdout);
}

static Record key(std::uint16_t code, std::uint64_t time)
{
    KeyEvent e {};
    e.type = KeyPressed;
    e.time = time;
    e.keycode = code;
    return frame(KeyboardTag, encode(e));
}

static Record mouse(std::int16_t x, std::uint64_t time)
{
    MouseEvent e {};
    e.type = MouseMoved;
    e.time = time;
    e.x = x;
    e.y = 7;
    return frame(MouseTag, encode(e));
}

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const auto pause = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    if (mode == "exit126")
        return 126;
    if (mode == "split") {
        const Record r = key(30, 5000);
        put(r.data(), 10);
        pause();
        put(r.data() + 10, r.size() - 10);
    } else if (mode == "batch") {
        std::string all;
        for (int i = 0; i < 3; ++i) {
            const Record r = mouse(std::int16_t(100 + i), 6000 + i);
            all.append(reinterpret_cast<const char *>(r.data()), r.size());
        }
        const Record k = key(31, 6100);
        all.append(reinterpret_cast<const char *>(k.data()), 20); // half a record
        put(all.data(), all.size());
        pause();
        put(k.data() + 20, k.size() - 20);
    } else if (mode == "garbage") {
        Record bad = key(30, 1);
        bad[0] = 0x7f;
        put(bad.data(), bad.size());
        pause();
        const Record good = key(32, 7000);
        put(good.data(), good.size());
    }
    // Wait for "stop" (or end of input) like the real helper.
    char line[64];
    while (fgets(line, sizeof(line), stdin)) {
        if (std::strcmp(line, "stop\n") == 0)
            return 0;
    }
    return 3;
}
