#pragma once

class QImage;

// Blurs the alpha channel of source and writes it into target, a
// premultiplied ARGB32 image whose pixel (x, y) is source pixel (x, y)
// blurred; a target larger than the source repeats the source's edges.
// Three box passes of half-width radius / 2 each way make a Gaussian-like
// blur that fades out about radius pixels from an edge; the source's own
// edges are extended outward. Only the alpha of the result is meaningful:
// the colour channels are 0 (transparent black, valid premultiplied). A
// radius below 2 copies the alpha.
void blurAlpha(const QImage &source, QImage &target, int radius);
