#pragma once

class QKeyEvent;

// Whether a key press is a command rather than typing: a printable key held
// with Alt or the Meta key, or the sequence of a registered global hot key.
// Text fields that take commands pass such a key on to their parents and
// never insert it.
bool isCommandKey(const QKeyEvent *event);
