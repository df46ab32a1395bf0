#pragma once

namespace FuzzLog {

// Drops Qt's log output: the log lines written for rejected input would
// slow every run down and bury libFuzzer's own report. A fatal message still
// aborts, so libFuzzer reports it as a crash.
void silence();

} // namespace FuzzLog
