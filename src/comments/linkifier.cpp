#include "linkifier.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>
#include <QRegularExpression>

Linkifier::Linkifier(QString modulePath)
    : m_modulePath(std::move(modulePath))
{ }

Linkifier::~Linkifier() = default;

bool Linkifier::load()
{
    if (m_loaded)
        return true;
    if (m_failed)
        return false;
    ++m_loadCount;
    m_engine = std::make_unique<QJSEngine>();
    m_module = m_engine->importModule(m_modulePath);
    if (m_module.isError()) {
        qWarning().noquote() << "Linkifier::load: cannot load" << m_modulePath << ":"
                             << m_module.toString();
    } else {
        m_function = m_module.property(QStringLiteral("linkify"));
        if (m_function.isCallable()) {
            m_loaded = true;
            qInfo().noquote() << "Linkifier::load: loaded" << m_modulePath;
            return true;
        }
        qWarning().noquote() << "Linkifier::load:" << m_modulePath
                             << "exports no function \"linkify\"";
    }
    m_failed = true;
    m_function = QJSValue();
    m_module = QJSValue();
    m_engine.reset();
    return false;
}

QString Linkifier::link(const QString &text)
{
    if (!load())
        return text;
    const QJSValue result = m_function.call({QJSValue(text)});
    if (result.isError() || !result.isString()) {
        qWarning().noquote() << "Linkifier::link: the script call failed:" << result.toString();
        return text;
    }
    return result.toString();
}

void Linkifier::release()
{
    m_function = QJSValue();
    m_module = QJSValue();
    m_engine.reset();
    m_loaded = false;
    m_failed = false;
}

Linkifier &sharedLinkifier()
{
    static Linkifier linkifier(QStringLiteral(":/assets/scripts/autolinker.mjs"));
    static const bool releasedWithApplication = [] {
        qAddPostRoutine([] { sharedLinkifier().release(); });
        return true;
    }();
    Q_UNUSED(releasedWithApplication)
    return linkifier;
}

int linkifiedLength(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text.size();
    int cut = 0;
    int anchors = 0;
    bool inTag = false;
    for (int i = 0; i <= limit; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<') && !inTag) {
            if (anchors == 0)
                cut = i;
            inTag = true;
            const QStringRef name = text.midRef(i + 1, 3);
            if (name.startsWith(QLatin1String("a "), Qt::CaseInsensitive)
                || name.startsWith(QLatin1String("a>"), Qt::CaseInsensitive))
                ++anchors;
            else if (name.startsWith(QLatin1String("/a"), Qt::CaseInsensitive) && anchors > 0)
                --anchors;
        } else if (c == QLatin1Char('>')) {
            inTag = false;
        } else if (!inTag && anchors == 0 && c.isSpace()) {
            cut = i;
        }
    }
    return cut;
}

QString linkifyText(const QString &text)
{
    static const QRegularExpression repair(QStringLiteral("(https?:)(<a href=\")"));
    const int length = linkifiedLength(text, MaxLinkifiedLength);
    QString linked = sharedLinkifier().link(length == text.size() ? text : text.left(length));
    linked.replace(repair, QStringLiteral("\\2\\1"));
    if (length < text.size())
        linked += text.midRef(length);
    return linked;
}
