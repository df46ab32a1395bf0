#include "inputhelperbinding.h"

#include "core/screenhelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than the helper writes between two reads; past it the stream is
// not records.
constexpr int kMaxPending = 64 * int(InputEventRecord::RecordSize);

// A folder of root's that others may write, with the sticky bit (as /tmp):
// in it an entry can be removed or renamed only by its owner, the folder's
// owner or root. Every step after it must belong to root as well, so no
// other user can put anything in their place: the usual rule of secure path
// checks. Without the sticky bit anyone may replace the next step.
bool stickyFolder(const struct stat &st, bool last)
{
    return !last && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

} // namespace

InputHelperBinding::InputHelperBinding(QObject *parent, std::shared_ptr<HelperInputGates> gates)
    : QObject(parent)
    , m_gates(gates ? std::move(gates) : std::make_shared<HelperInputGates>())
    , m_rectPath(QString::fromStdString(InputEventRecord::virtualDisplayKey(getuid())))
{
    m_restartTimer = new QTimer(this);
    m_restartTimer->setSingleShot(true);
    m_restartTimer->setTimerType(Qt::CoarseTimer);
    connect(m_restartTimer, &QTimer::timeout, this, &InputHelperBinding::start);
}

InputHelperBinding::~InputHelperBinding()
{
    stop();
    // The helper ends on "stop"; give it a moment before the process object
    // goes.
    if (m_process && !m_process->waitForFinished(1000))
        qWarning() << "InputHelperBinding: input helper did not end on stop";
}

QString InputHelperBinding::helperPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lib/seatwatch");
}

QString InputHelperBinding::checkedHelperPath(const QString &helper)
{
    const QString path = QDir::cleanPath(QFileInfo(helper).absoluteFilePath());
    // "/", then each folder on the way, then the helper itself.
    QStringList steps {QStringLiteral("/")};
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        steps << (steps.size() == 1 ? QString() : steps.last()) + QLatin1Char('/') + part;
    for (int i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        struct stat st
        {
        };
        const char *refusal = nullptr;
        if (::lstat(QFile::encodeName(steps.at(i)).constData(), &st) != 0)
            refusal = last ? "is missing" : "is missing on the way";
        else if (S_ISLNK(st.st_mode))
            refusal = "is a symbolic link";
        else if (last ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode))
            refusal = last ? "is not a plain file" : "is not a folder";
        else if (st.st_uid != 0 || ((st.st_mode & (S_IWGRP | S_IWOTH)) && !stickyFolder(st, last)))
            refusal = "must belong to root and be writable by root only";
        if (refusal) {
            qWarning().noquote() << "InputHelperBinding: input helper not started:" << steps.at(i)
                                 << refusal;
            return {};
        }
    }
    return path;
}

InputHelperBinding::Command InputHelperBinding::privilegedCommand(const QString &helper)
{
    // Checked first: the path that pkexec runs as root is the checked one.
    const QString checked = checkedHelperPath(helper);
    if (checked.isEmpty())
        return {};
    static const QStringList candidates {QStringLiteral("/usr/bin/pkexec"),
                                         QStringLiteral("/bin/pkexec")};
    QString pkexec;
    for (const QString &c : candidates) {
        if (QFileInfo(c).isExecutable()) {
            pkexec = c;
            break;
        }
    }
    if (pkexec.isEmpty()) {
        qWarning() << "InputHelperBinding: pkexec not found, input helper not started";
        return {};
    }
    return {pkexec, {checked}};
}

bool InputHelperBinding::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void InputHelperBinding::start()
{
    if (m_process)
        return;
    m_stopped = false;
    if (!writeDisplayRect(usableDesktopGeometry())) {
        qWarning() << "wayland shared memory" << m_rectPath << "cannot be written";
        return; // the next call tries again
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        m_screenConnection = connect(screen, &QScreen::virtualGeometryChanged, this,
                                     &InputHelperBinding::updateDisplayRect);
    }

    const Command command
        = m_testCommand.program.isEmpty() ? privilegedCommand(helperPath()) : m_testCommand;
    if (command.program.isEmpty())
        return;

    auto *process = new QProcess(this);
    m_process = process;
    m_pending.clear();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setWorkingDirectory(QCoreApplication::applicationDirPath());
    connect(process, &QProcess::readyReadStandardOutput, this, &InputHelperBinding::readRecords);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &InputHelperBinding::onFinished);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            qWarning() << "InputHelperBinding: cannot start" << process->program()
                       << process->errorString();
            onFinished(-1, QProcess::CrashExit);
        }
    });
    process->start(command.program, command.arguments, QIODevice::ReadWrite);
    emit helperStarted();
}

void InputHelperBinding::stop()
{
    m_stopped = true;
    m_restartTimer->stop();
    if (!m_process)
        return;
    QProcess *process = m_process;
    if (process->state() != QProcess::NotRunning) {
        // Buffered until the process has started.
        process->write("stop\n");
        process->waitForBytesWritten(500);
    }
    process->closeWriteChannel();
}

bool InputHelperBinding::writeDisplayRect(const QRect &desktop)
{
    InputEventRecord::DisplayRect rect;
    if (desktop.isValid()) {
        rect.left = desktop.left();
        rect.top = desktop.top();
        rect.right = desktop.right();
        rect.bottom = desktop.bottom();
    }
    QDir().mkpath(QFileInfo(m_rectPath).absolutePath());
    QSaveFile file(m_rectPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(reinterpret_cast<const char *>(&rect), sizeof(rect));
    // The rename replaces the file in one step: a reader sees the old or the
    // new rectangle, never a mix.
    return file.commit();
}

void InputHelperBinding::updateDisplayRect()
{
    if (m_process)
        writeDisplayRect(usableDesktopGeometry());
}

void InputHelperBinding::readRecords()
{
    if (m_process)
        takeOutput(m_process->readAllStandardOutput());
}

void InputHelperBinding::takeOutput(const QByteArray &data)
{
    if (m_gates->isHelperInputIgnored()) {
        // Dropped whole; a partial record kept from before stays aligned.
        const int keep = (m_pending.size() + data.size()) % int(InputEventRecord::RecordSize);
        m_pending = (m_pending + data).right(keep);
        return;
    }
    m_pending += data;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(m_pending.constData());
    const std::size_t size = std::size_t(m_pending.size());
    std::size_t offset = 0;
    while (size - offset >= InputEventRecord::RecordSize) {
        std::int32_t tag = 0;
        InputEventRecord::Body body {};
        InputEventRecord::unframe(bytes + offset, size - offset, tag, body);
        if (tag != InputEventRecord::KeyboardTag && tag != InputEventRecord::MouseTag) {
            // Out of step with the stream: drop what is buffered.
            qWarning() << "InputHelperBinding: unknown record tag" << tag << "- buffer dropped";
            m_pending.clear();
            return;
        }
        dispatch(tag, body);
        offset += InputEventRecord::RecordSize;
    }
    m_pending.remove(0, int(offset));
    if (m_pending.size() > kMaxPending)
        m_pending.clear();
}

void InputHelperBinding::dispatch(std::int32_t tag, const InputEventRecord::Body &body)
{
    if (tag == InputEventRecord::KeyboardTag) {
        emit keyRecord(body);
        return;
    }
    const quint64 time = InputEventRecord::readHeader(body).time;
    if (m_gates->helperMouseGate(time, 1))
        emit mouseRecord(body);
    else
        m_gates->ignoreHelperInput();
}

void InputHelperBinding::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_process)
        return;
    disconnect(m_screenConnection);
    m_process->deleteLater();
    m_process = nullptr;
    m_pending.clear();
    QFile::remove(m_rectPath);
    qDebug() << "wayland shared memory finished " << exitCode << status;
    emit helperFinished(exitCode);
    if (m_stopped)
        return;
    // No keyboard or mouse activity is counted until the helper is back.
    const QString how = exitCode < 0    ? QStringLiteral("not started")
        : status == QProcess::CrashExit ? QStringLiteral("killed by signal %1").arg(exitCode)
                                        : QStringLiteral("exit code %1").arg(exitCode);
    qWarning().noquote() << QStringLiteral("InputHelperBinding: the input helper ended "
                                           "unexpectedly (%1); starting it again in %2 ms")
                                .arg(how)
                                .arg(m_restartDelayMs);
    m_restartTimer->start(m_restartDelayMs);
}
