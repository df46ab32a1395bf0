#pragma once

#include <QTest>
#include <QtGlobal>

// For a test that needs something the test script starts (a display, a
// second screen, a tool): without it the test is skipped on a developer's
// machine, but fails when the environment variable CI is set, so that CI
// never passes by skipping.
#define TAVO_NEED(condition, what)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL("needs " what ", which is missing (CI is set: not skipping)");               \
            QSKIP("needs " what);                                                                  \
        }                                                                                          \
    } while (false)
