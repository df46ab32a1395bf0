#pragma once

#include <QtGlobal>

// Milliseconds on the process's monotonic clock, counted from its first
// reading; what widgets time double presses and pauses with unless a test
// hands them a clock of its own, and what the input tracker stamps the last
// input with.
qint64 monotonicMs();
