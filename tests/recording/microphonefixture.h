#pragma once

#include <QString>

class ScreenshotEncoder;

namespace microphonefixture {

// Records `seconds` of video at 10 frames per second in real time, after
// letting the microphone run `leadMs` before the first frame. Returns the
// index after the last frame; pass it to continue the recording.
int recordRealTime(ScreenshotEncoder &encoder, int leadMs, double seconds, int firstIndex = 0);
// The root mean square of the decoded sound track, 0 to 1.
double soundLevel(const QString &file);
// Seconds of the stream ("v:0", "a:0") as ffprobe reports them.
double streamDuration(const QString &file, const QString &stream);

} // namespace microphonefixture
