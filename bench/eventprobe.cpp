#include "eventprobe.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <map>
#include <tuple>

namespace {

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QByteArray receiverName(QObject *receiver)
{
    QByteArray name = receiver->metaObject()->className();
    // A timer, a watcher or a proxy object runs its owner's code.
    if (QObject *owner = receiver->parent()) {
        const char *ownerClass = owner->metaObject()->className();
        if (name == "QTimer" || name.startsWith("QFutureWatcher") || name == "QWidgetWindow")
            name += QByteArray(" of ") + ownerClass;
    }
    return name;
}

QByteArray typeName(int type)
{
    const char *key = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return key ? QByteArray(key) : QByteArray::number(type);
}

} // namespace

EventProbe::EventProbe(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_originNs(monotonicNs())
{ }

void EventProbe::arm(bool on)
{
    m_armed = on;
    if (on)
        m_records.reserve(1 << 18);
}

qint64 EventProbe::nowNs() const
{
    return monotonicNs() - m_originNs;
}

bool EventProbe::notify(QObject *receiver, QEvent *event)
{
    if (!m_armed || QThread::currentThread() != thread() || !receiver)
        return QApplication::notify(receiver, event);
    const int at = m_records.size();
    Record record;
    record.depth = m_depth;
    record.type = int(event->type());
    record.receiver = receiverName(receiver);
    m_records.append(record);
    const qint64 cpu = threadCpuNs();
    const qint64 start = nowNs();
    ++m_depth;
    const bool handled = QApplication::notify(receiver, event);
    --m_depth;
    Record &done = m_records[at];
    done.startNs = start;
    done.wallNs = nowNs() - start;
    done.cpuNs = threadCpuNs() - cpu;
    return handled;
}

void EventProbe::print(FILE *out, qint64 fromNs, qint64 toNs, qint64 minNs) const
{
    for (int i = 0; i < m_records.size(); ++i) {
        const Record &top = m_records.at(i);
        if (top.depth != 0 || top.startNs < fromNs || top.startNs >= toNs || top.wallNs < minNs)
            continue;
        std::fprintf(out, "    +%8.2f ms  wall %6.2f  cpu %6.2f  %s to %s\n",
                     double(top.startNs - fromNs) / 1e6, double(top.wallNs) / 1e6,
                     double(top.cpuNs) / 1e6, typeName(top.type).constData(),
                     top.receiver.constData());
        // Its nested events, summed by depth, type and receiver.
        std::map<std::tuple<int, int, QByteArray>, std::pair<qint64, int>> nested;
        for (int j = i + 1; j < m_records.size() && m_records.at(j).depth > 0; ++j) {
            const Record &inner = m_records.at(j);
            auto &sum = nested[std::make_tuple(inner.depth, inner.type, inner.receiver)];
            sum.first += inner.cpuNs;
            ++sum.second;
        }
        std::vector<std::pair<qint64, QByteArray>> lines;
        for (const auto &entry : nested) {
            if (entry.second.first < 200000)
                continue;
            const QByteArray line = QByteArray(2 * std::get<0>(entry.first), ' ')
                + typeName(std::get<1>(entry.first)) + " to " + std::get<2>(entry.first) + " x"
                + QByteArray::number(entry.second.second);
            lines.emplace_back(entry.second.first, line);
        }
        std::sort(lines.begin(), lines.end(),
                  [](const auto &a, const auto &b) { return a.first > b.first; });
        for (size_t k = 0; k < lines.size() && k < 8; ++k)
            std::fprintf(out, "        cpu %6.2f  %s\n", double(lines[k].first) / 1e6,
                         lines[k].second.constData());
    }
}
