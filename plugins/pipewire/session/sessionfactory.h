#pragma once

#include "screencastsession.h"

// Makes the real screen-cast sessions of capture devices.
class SessionFactory
{
public:
    // Mutter's session when gnome, else the desktop portal's, in screenshot
    // or live mode. Without a parent; the caller owns it.
    static ScreenCastSession *create(bool gnome, bool screenshot, qint64 deviceId);
};
