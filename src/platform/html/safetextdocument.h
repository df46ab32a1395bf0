#pragma once

#include <QTextDocument>

namespace html {

// The text document for HTML that others wrote. Qt's own document reads
// any file or address an image or style sheet names (a picture of
// "/dev/zero" never finishes); this one loads only the program's resources
// (":/" and "qrc:") and gives nothing for every other name.
class SafeTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit SafeTextDocument(QObject *parent = nullptr);

    // The plain text of html as rich text renders it.
    static QString plainText(const QString &html);

    // Whether name is one of the program's resources.
    static bool isResource(const QUrl &name);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace html
