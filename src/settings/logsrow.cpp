#include "logsrow.h"

#include "api/enqueueapirequest.h"
#include "api/logsendapi.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/user.h"
#include "settings/logarchive.h"
#include "settings/sendlogdialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <spdlog/spdlog.h>

namespace {

// The texts belong to the settings page's translation context.
QString pageText(const char *text)
{
    return QCoreApplication::translate("SettingsForm", text);
}

QString logFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The whole file, cut at its first zero byte; empty when it cannot be read.
QString readLogText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

QScreen *screenOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    if (QScreen *screen = QGuiApplication::screenAt(frame.center()))
        return screen;
    if (QScreen *screen = QGuiApplication::screenAt(frame.topLeft()))
        return screen;
    return QGuiApplication::primaryScreen();
}

QString networkErrorName(QNetworkReply::NetworkError error)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return name ? QString::fromLatin1(name) : QString::number(int(error));
}

} // namespace

LogsRow::LogsRow(SendLogDialog *dialog, QPushButton *sendButton, QLabel *status, QWidget *page)
    : QObject(page)
    , m_dialog(dialog)
    , m_sendButton(sendButton)
    , m_status(status)
    , m_page(page)
{ }

LogsRow::~LogsRow()
{
    delete m_logSendApi.data();
}

void LogsRow::openDialog()
{
    m_dialog->reset();
    m_dialog->show();
}

// The archive is packed by a worker: the program's log alone can be 20 MiB.
void LogsRow::send()
{
    m_sendButton->setEnabled(false);
    if (const auto logger = spdlog::default_logger())
        logger->flush();
    auto *api = new LogSendAPI;
    m_logSendApi = api;
    if (m_timings.requestTimeoutMs > 0)
        api->setTimeoutMs(m_timings.requestTimeoutMs);
    connect(api, &BaseAPI::finished, this, [this, api] { onSent(api); });
    connect(api, &BaseAPI::error, this, [this, api] { onSendError(api); });
    qInfo() << "Logs sending";
    m_status->setText(pageText("Sending logs..."));
    const QString baseName = Globals::instance().options()->currentUser().email();

    const bool hasDescription = m_dialog->takeDescriptionFlag();
    auto *packing = new QFutureWatcher<QByteArray>(this);
    connect(packing, &QFutureWatcher<QByteArray>::finished, this, [packing, api, baseName] {
        packing->deleteLater();
        enqueueApiRequest(api, packing->result(), baseName);
    });
    packing->setFuture(QtConcurrent::run(&LogArchive::build, logFolder(), hasDescription,
                                         m_dialog->description()));
}

void LogsRow::onSent(LogSendAPI *api)
{
    qInfo() << "Logs successfully sent";
    QLabel *status = m_status;
    status->setText(pageText("Logs sent!"));
    QTimer::singleShot(m_timings.statusMs, status, [status] { status->clear(); });
    api->deleteLater();
    QPushButton *button = m_sendButton;
    QTimer::singleShot(m_timings.statusMs, button, [button] { button->setEnabled(true); });
}

void LogsRow::onSendError(LogSendAPI *api)
{
    qInfo().noquote() << "Logs sending failed error code:" << networkErrorName(api->networkError())
                      << "status code:" << api->statusCode() << api->errorMessage();
    QLabel *status = m_status;
    status->setText(pageText("Network error: %1").arg(api->errorMessage()));
    QTimer::singleShot(m_timings.statusMs, status, [status] { status->clear(); });
    api->deleteLater();
    m_sendButton->setEnabled(true);
}

// Opened at the end. The file is read by a worker; a missing or empty one
// opens nothing.
void LogsRow::show(const QString &logFilename, const QString &windowTitle)
{
    auto *reading = new QFutureWatcher<QString>(this);
    connect(reading, &QFutureWatcher<QString>::finished, this, [this, reading, windowTitle] {
        reading->deleteLater();
        const QString text = reading->result();
        if (!text.isEmpty())
            openViewer(text, windowTitle);
    });
    reading->setFuture(
        QtConcurrent::run(&readLogText, logFolder() + QLatin1Char('/') + logFilename));
}

void LogsRow::openViewer(const QString &text, const QString &windowTitle)
{
    auto *viewer = new QWidget;
    viewer->setWindowIcon(QIcon(QStringLiteral(":/assets/images/logo_new.ico")));
    viewer->setWindowTitle(windowTitle);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    const QRect area = screenOf(m_page->window())->geometry();
    viewer->setGeometry(area.x() + area.width() / 2 - 450, area.y() + area.height() / 2 - 250, 900,
                        500);
    auto *layout = new QVBoxLayout(viewer);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QPlainTextEdit(viewer);
    edit->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: black; background-color: white; }"));
    edit->setReadOnly(true);
    edit->setPlainText(text);
    layout->addWidget(edit);

    viewer->show();
    viewer->setWindowState(viewer->windowState() | Qt::WindowActive);
    viewer->raise();
    viewer->activateWindow();
    edit->moveCursor(QTextCursor::End);
    QScrollBar *bar = edit->verticalScrollBar();
    bar->setVisible(true);
    bar->setValue(bar->maximum());
}
