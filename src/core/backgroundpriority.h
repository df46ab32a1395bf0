#pragma once

// Work that must not take a processor from the GUI thread (decoding
// thumbnails and frames) runs on threads of a lower scheduling priority.
// QThread's priorities below normal do nothing for ordinary Linux threads
// (their policy has one static priority), so the thread lowers itself
// with a nice value of its own: on Linux nice is per thread.
namespace BackgroundPriority {

// The nice value of a background thread.
constexpr int Nice = 10;

// Lowers the calling thread to Nice unless it already runs lower, and then
// gives up the processor once. False, with a warning, when the system
// refused.
bool lowerCurrentThread();

// The calling thread's nice value.
int currentNice();

} // namespace BackgroundPriority
