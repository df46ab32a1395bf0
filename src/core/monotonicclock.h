#pragma once

#include <QtGlobal>

// Milliseconds on the process's monotonic clock, counted from its first
// reading; what widgets time double presses and pauses with unless a test
// hands them a clock of its own.
qint64 monotonicMs();
