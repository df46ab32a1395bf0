#include "viewerfiles.h"

#include "core/globals.h"
#include "gallery/linkpreview.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent>

namespace {

ViewerHooks defaultHooks()
{
    ViewerHooks hooks;
    hooks.saveFileName
        = [](QWidget *parent, const QString &title, const QString &path, const QString &filter) {
              return QFileDialog::getSaveFileName(parent, title, path, filter);
          };
    hooks.information = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
    };
    hooks.warning = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox::warning(parent, title, text, QMessageBox::Close);
    };
    hooks.copyToClipboard = [](const QPixmap &pixmap) {
        QApplication::clipboard()->setPixmap(pixmap, QClipboard::Clipboard);
    };
    hooks.writeFile = ViewerFiles::writeWithSaveFile;
    hooks.showLink = [](const QString &link) {
        qInfo() << "shared link ready" << ViewerFiles::urlForLog(link);
        auto *preview = new LinkPreview;
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->hide();
        preview->setLink(link);
        preview->showWindow();
    };
    return hooks;
}

} // namespace

ViewerHooks defaultViewerHooks()
{
    return defaultHooks();
}

namespace ViewerFiles {

QString cleanFileName(const QString &name, bool backslash)
{
    static const QRegularExpression pattern(QStringLiteral("[/:*?\"<>|]"));
    static const QRegularExpression withBackslash(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString cleaned = name;
    return cleaned.replace(backslash ? withBackslash : pattern, QStringLiteral("_"));
}

QString cleanServiceFileName(const QString &name, bool backslash)
{
    QString cleaned = name.left(name.indexOf(QLatin1Char('?')));
    static const QRegularExpression controls(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    cleaned.remove(controls);
    cleaned.replace(QStringLiteral(".."), QStringLiteral("_"));
    while (cleaned.startsWith(QLatin1Char('.')))
        cleaned.remove(0, 1);
    if (cleaned.size() > MaxNameLength) {
        const QString suffix = QFileInfo(cleaned).suffix();
        const QString tail
            = suffix.isEmpty() || suffix.size() > 16 ? QString() : QLatin1Char('.') + suffix;
        cleaned = cleaned.left(MaxNameLength - tail.size()) + tail;
    }
    return cleanFileName(cleaned, backslash);
}

QString urlForLog(const QString &url)
{
    return QUrl(url)
        .adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment)
        .toDisplayString();
}

QString writeWithSaveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "cannot open" << path << file.errorString();
        return file.errorString();
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = file.errorString();
        qWarning() << "cannot write" << path << error;
        file.cancelWriting();
        return error.isEmpty() ? QStringLiteral("write failed") : error;
    }
    return QString();
}

QString copyWithSaveFile(const QString &source, const QString &path)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return in.errorString();
        if (out.write(chunk) != chunk.size()) {
            const QString error = out.errorString();
            out.cancelWriting();
            return error;
        }
    }
    if (!out.commit())
        return out.errorString();
    return QString();
}

void inBackground(std::function<QString()> job, std::function<void(const QString &)> done)
{
    auto *watcher = new QFutureWatcher<QString>(qApp);
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, watcher, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(job)));
}

QString startPath(const QString &name)
{
    return Globals::instance().lastFolder().toLocalFile() + QLatin1Char('/') + name;
}

void rememberFolderOf(const QString &path)
{
    Globals::instance().setLastFolder(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace ViewerFiles
