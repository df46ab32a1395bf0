#include "safetextdocument.h"

#include <QFile>
#include <QUrl>

namespace html {

SafeTextDocument::SafeTextDocument(QObject *parent)
    : QTextDocument(parent)
{ }

QString SafeTextDocument::plainText(const QString &html)
{
    SafeTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

bool SafeTextDocument::isResource(const QUrl &name)
{
    if (name.scheme() == QLatin1String("qrc"))
        return true;
    return name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/"));
}

QVariant SafeTextDocument::loadResource(int, const QUrl &name)
{
    if (!isResource(name))
        return QVariant();
    // Compiled-in data: reading it never waits on a disk.
    QFile file(name.scheme().isEmpty() ? name.path() : QLatin1Char(':') + name.path());
    if (!file.open(QIODevice::ReadOnly))
        return QVariant();
    return file.readAll();
}

} // namespace html
