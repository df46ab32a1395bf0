#pragma once

#include <QString>

namespace FuzzLog {

// Drops Qt's log output: the log lines written for rejected input would
// slow every run down and bury libFuzzer's own report. A fatal message still
// aborts, so libFuzzer reports it as a crash.
void silence();

// A target's own check failed: says which target (the program's name), why
// and on what, then aborts so libFuzzer keeps the input as a crash.
[[noreturn]] void fail(const char *why, const QString &detail = QString());

} // namespace FuzzLog
