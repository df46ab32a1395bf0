#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class ScreenshotEncoder;

// Pictures and recordings for the encoder tests.
namespace encoderfixture {

// A picture that changes with `index`: a gradient with a moving block and,
// when `noisy`, noise that keeps the packets large.
QImage picture(const QSize &size, int index, bool noisy = false);
// Encodes `frames` pictures at `fps` with time stamps index * 1000 / fps.
void encodeFrames(ScreenshotEncoder &encoder, const QSize &size, int fps, int frames,
                  int firstIndex = 0, bool noisy = false);

} // namespace encoderfixture
