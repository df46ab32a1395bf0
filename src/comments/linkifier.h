#pragma once

#include <QString>

#include <memory>

class ScriptFunction;

// Turns the web addresses of a text into anchors with the script library
// Autolinker, run in a script engine of its own (ScriptFunction). The module
// is imported on the first call; a module that cannot be loaded, or a call
// that fails, gives the text back unchanged with one warning. GUI thread
// only: the engine is not shareable between threads.
class Linkifier
{
public:
    // modulePath names an ECMAScript module that exports "linkify".
    explicit Linkifier(QString modulePath);
    ~Linkifier();
    Linkifier(const Linkifier &) = delete;
    Linkifier &operator=(const Linkifier &) = delete;

    QString link(const QString &text);
    // How often a module import was attempted (once until release()).
    int loadCount() const { return m_loadCount; }
    // Drops the engine; the next call imports the module again.
    void release();
    // Gives back now what earlier calls left in the engine (their texts and
    // results), which its collector otherwise frees only when it needs room.
    void collectGarbage();

private:
    bool load();

    QString m_modulePath;
    std::unique_ptr<ScriptFunction> m_function;
    bool m_loaded = false;
    bool m_failed = false;
    int m_loadCount = 0;
};

// The process-wide linkifier over ":/assets/scripts/autolinker.mjs", made on
// first use and held by the hub; its engine goes with the application object.
Linkifier &sharedLinkifier();

// How much of a comment's text is searched for addresses: the search in
// the script engine grows with the text, and other people's comments can be
// of any length.
constexpr int MaxLinkifiedLength = 20000;

// The text with its addresses (written with a scheme, or bare IPv4
// addresses) turned into anchors with an href and nothing else; only text
// as the HTML parser reads it is linked: tags, attribute values, comments
// and the text inside anchors, scripts and styles are left alone. A scheme
// that stands right before an anchor ("https:<a href=\"...") is moved into
// that anchor's address. Only the first linkifiedLength(text,
// MaxLinkifiedLength) characters are searched; the rest is kept as it is.
QString linkifyText(const QString &text);

// Where text may be cut for the search, at most limit characters in: the
// whole text when it is no longer, else the last blank or tag start before
// the limit that lies outside every tag and anchor (0 when there is none).
int linkifiedLength(const QString &text, int limit);
