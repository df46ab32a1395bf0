// The reader of an X connection's packets, on a socket pair: a writer thread
// plays the server, sending a stream in pieces of every size.
#include "platform/inputhook/xpacketreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A packet of the given type: a reply or generic event with extra words
// after its 32 bytes, else 32 bytes; each byte tells where it stands.
Bytes packet(std::uint8_t type, std::uint32_t extraWords = 0)
{
    Bytes bytes(32 + std::size_t(extraWords) * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + type);
    bytes[0] = type;
    std::memcpy(bytes.data() + 4, &extraWords, sizeof extraWords);
    return bytes;
}

class SocketPair
{
public:
    SocketPair() { m_ok = socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) == 0; }
    ~SocketPair()
    {
        closeServer();
        if (m_ok)
            close(m_fds[0]);
    }
    SocketPair(const SocketPair &) = delete;
    SocketPair &operator=(const SocketPair &) = delete;

    bool ok() const { return m_ok; }
    int client() const { return m_fds[0]; }
    // Writes stream in pieces of chunk bytes.
    void send(const Bytes &stream, std::size_t chunk)
    {
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t size = std::min(chunk, stream.size() - at);
            std::size_t sent = 0;
            while (sent < size) {
                const ssize_t n = write(m_fds[1], stream.data() + at + sent, size - sent);
                if (n <= 0)
                    return;
                sent += std::size_t(n);
            }
        }
    }
    void closeServer()
    {
        if (m_ok && m_fds[1] >= 0)
            close(m_fds[1]);
        m_fds[1] = -1;
    }

private:
    int m_fds[2] = {-1, -1};
    bool m_ok = false;
};

// Every packet the reader hands over until the connection ends.
std::vector<Bytes> readAll(XPacketReader &reader)
{
    std::vector<Bytes> packets;
    XPacketReader::Packet packet;
    do {
        while (reader.next(packet))
            packets.emplace_back(packet.data, packet.data + packet.size);
    } while (reader.fill());
    while (reader.next(packet))
        packets.emplace_back(packet.data, packet.data + packet.size);
    return packets;
}

// Whether the thread tid of this process sits in a wait for a descriptor
// (poll), as its system call entry in /proc says.
bool waitsInPoll(pid_t tid)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const long call = file.readAll().split(' ').value(0).toLong();
#ifdef SYS_poll
    if (call == SYS_poll)
        return true;
#endif
    return call == SYS_ppoll;
}

} // namespace

class TestXPacketReader : public QObject
{
    Q_OBJECT

private slots:
    void packetsInPieces_data();
    void packetsInPieces();
    void cutPacketAtTheEndIsNotHandedOver();
    void impossibleLengthEndsTheStream();
    void emptyNonBlockingSocketWaits_data();
    void emptyNonBlockingSocketWaits();
};

void TestXPacketReader::packetsInPieces_data()
{
    QTest::addColumn<bool>("nonBlocking");
    QTest::addColumn<int>("chunk");
    QTest::newRow("byte by byte") << false << 1;
    QTest::newRow("odd pieces") << false << 7;
    QTest::newRow("header pieces") << false << 32;
    QTest::newRow("large pieces") << false << 5000;
    QTest::newRow("non-blocking socket") << true << 13;
}

// Replies, errors, events and generic events come out whole and in order,
// however the stream is cut, a reply larger than the first buffer among
// them.
void TestXPacketReader::packetsInPieces()
{
    QFETCH(bool, nonBlocking);
    QFETCH(int, chunk);
    const std::vector<Bytes> sent = {
        packet(1, 6), // a reply
        packet(0), // an error
        packet(6), // an event
        packet(1, 0), // a reply of 32 bytes
        packet(35, 2), // a generic event
        packet(1 | 0x80, 1), // sent by a client
        packet(1, XPacketReader::kInitialBuffer / 4 + 100), // larger than the buffer
        packet(6 | 0x80),
        packet(1, 3),
    };
    Bytes stream;
    for (const Bytes &p : sent)
        stream.insert(stream.end(), p.begin(), p.end());

    SocketPair pair;
    QVERIFY(pair.ok());
    if (nonBlocking)
        QVERIFY(fcntl(pair.client(), F_SETFL, fcntl(pair.client(), F_GETFL) | O_NONBLOCK) == 0);
    std::thread server([&] {
        pair.send(stream, std::size_t(chunk));
        pair.closeServer();
    });
    XPacketReader reader(pair.client());
    const std::vector<Bytes> received = readAll(reader);
    server.join();
    QCOMPARE(received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        QVERIFY2(received[i] == sent[i], qPrintable(QStringLiteral("packet %1").arg(i)));
}

// A connection that ends inside a packet hands over the packets before it.
void TestXPacketReader::cutPacketAtTheEndIsNotHandedOver()
{
    SocketPair pair;
    QVERIFY(pair.ok());
    Bytes stream = packet(6);
    const Bytes reply = packet(1, 10);
    stream.insert(stream.end(), reply.begin(), reply.begin() + 40);
    pair.send(stream, stream.size());
    pair.closeServer();
    XPacketReader reader(pair.client());
    const std::vector<Bytes> received = readAll(reader);
    QCOMPARE(received.size(), std::size_t(1));
    QVERIFY(received.front() == packet(6));
}

// A length no server sends is not allocated: the stream counts as broken.
void TestXPacketReader::impossibleLengthEndsTheStream()
{
    SocketPair pair;
    QVERIFY(pair.ok());
    Bytes header = packet(1);
    const std::uint32_t words = 0xFFFFFFF0u;
    std::memcpy(header.data() + 4, &words, sizeof words);
    pair.send(header, header.size()); // the server stays connected
    XPacketReader reader(pair.client());
    XPacketReader::Packet packet;
    QVERIFY(reader.fill());
    QVERIFY(!reader.next(packet));
    QVERIFY(!reader.fill());
}

void TestXPacketReader::emptyNonBlockingSocketWaits_data()
{
    QTest::addColumn<bool>("closeOnly");
    QTest::newRow("bytes come") << false;
    QTest::newRow("the server closes") << true;
}

// A non-blocking socket with nothing to read yet is not taken for an ended
// connection: fill() waits until the server sends, then hands the bytes
// over, or until it closes, then says so.
void TestXPacketReader::emptyNonBlockingSocketWaits()
{
    QFETCH(bool, closeOnly);
    SocketPair pair;
    QVERIFY(pair.ok());
    QVERIFY(fcntl(pair.client(), F_SETFL, fcntl(pair.client(), F_GETFL) | O_NONBLOCK) == 0);
    XPacketReader reader(pair.client());
    std::atomic<pid_t> tid {0};
    std::atomic<int> filled {-1};
    std::thread reading([&] {
        tid.store(pid_t(syscall(SYS_gettid)));
        filled.store(reader.fill() ? 1 : 0);
    });
    // The reader found the socket empty and waits for it.
    QElapsedTimer waited;
    waited.start();
    while (filled.load() == -1 && !(tid.load() && waitsInPoll(tid.load()))
           && waited.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool waiting = filled.load() == -1 && tid.load() && waitsInPoll(tid.load());
    if (closeOnly)
        pair.closeServer();
    else
        pair.send(packet(6), 32);
    reading.join();
    QVERIFY(waiting);
    QCOMPARE(filled.load(), closeOnly ? 0 : 1);
    XPacketReader::Packet got;
    QCOMPARE(reader.next(got), !closeOnly);
    if (!closeOnly)
        QVERIFY(Bytes(got.data, got.data + got.size) == packet(6));
}

QTEST_APPLESS_MAIN(TestXPacketReader)
#include "tst_xpacketreader.moc"
