#include "xscreendpi.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

constexpr double kMillimetresPerInch = 25.4;

std::optional<double> dpiOf(double widthPx, double heightPx, double widthMm, double heightMm)
{
    if (widthPx <= 0 || heightPx <= 0 || widthMm <= 0 || heightMm <= 0)
        return std::nullopt;
    // The mean of both directions, as QScreen::physicalDotsPerInch() has it.
    return (widthPx / widthMm + heightPx / heightMm) * kMillimetresPerInch / 2;
}

// The lit output that the primary screen shows: the primary output when it
// has a monitor, else the first one that does.
std::optional<double> randrDpi(Display *display, Window root)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)
        || !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 3))
        return std::nullopt;
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources)
        return std::nullopt;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    std::optional<double> dpi;
    std::optional<double> first;
    for (int i = 0; i < resources->noutput && !dpi; ++i) {
        XRROutputInfo *output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output)
            continue;
        if (output->connection != RR_Disconnected && output->crtc) {
            if (XRRCrtcInfo *crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
                const bool turned = crtc->rotation & (RR_Rotate_90 | RR_Rotate_270);
                const double width = turned ? crtc->height : crtc->width;
                const double height = turned ? crtc->width : crtc->height;
                const std::optional<double> own
                    = dpiOf(width, height, double(output->mm_width), double(output->mm_height));
                if (resources->outputs[i] == primary)
                    dpi = own;
                else if (!first)
                    first = own;
                XRRFreeCrtcInfo(crtc);
            }
        }
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return dpi ? dpi : first;
}

} // namespace

std::optional<double> xPrimaryScreenPhysicalDpi()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    const int screen = DefaultScreen(display);
    std::optional<double> dpi = randrDpi(display, RootWindow(display, screen));
    if (!dpi)
        dpi = dpiOf(DisplayWidth(display, screen), DisplayHeight(display, screen),
                    DisplayWidthMM(display, screen), DisplayHeightMM(display, screen));
    XCloseDisplay(display);
    return dpi;
}
