#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The hints the capture window shows while the user annotates, with their
// show counters in the settings group "HintSettings": each hint is shown at
// most three times over the life of the settings file. An object holds the
// "showHint" flag as read from the settings (the hub holds the process's
// one); the hint lists are fixed.
class CaptureHints
{
public:
    // The plain hints, in index order.
    static const QStringList &captureHints();
    // The formatted hints of the hint bubble.
    static const QStringList &formattedHints();

    // One formatted hint, chosen at random.
    static QString randomCaptureHint();
    // With -1: the cached "showHint" flag (loaded once). Otherwise sets the
    // cached flag to mode != 0, without writing the settings.
    bool hintsEnabled(int mode = -1);
    // The hint for an annotation tool code, or an empty text.
    QString nextHintForTool(int toolCode);
    // Picks one of the allowed hints that still may be shown and counts it.
    QString pickHint(QList<int> allowed);

    // Hint indexes allowed for a tool code.
    static QList<int> hintsForTool(int toolCode);
    // Forgets the cached flag (for a fresh settings file).
    void resetCache() { *this = CaptureHints(); }

private:
    static bool loadHintSettings();

    bool m_loaded = false;
    bool m_enabled = true;
};
