// Text frames of the realtime socket, handed to the client exactly as its
// WebSocket delivers them: the open packet with its ping intervals, and the
// socket.io events with their JSON data.
//
// Input: the frame's bytes, read as UTF-8 the way the WebSocket decodes a
// text frame.

#include "fuzzapp.h"

#include "api/socketio.h"

#include <QMetaObject>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

SocketIO *g_socket = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    g_socket = new SocketIO; // never connected: frames come from the inputs
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString frame = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    // The slot the WebSocket's textMessageReceived signal is connected to.
    const bool delivered = QMetaObject::invokeMethod(g_socket, "onTextMessage",
                                                     Qt::DirectConnection, Q_ARG(QString, frame));
    if (!delivered)
        abort(); // the slot was renamed: this target no longer reaches the parser
    return 0;
}
