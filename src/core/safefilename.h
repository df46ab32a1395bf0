#pragma once

#include <QString>

// The text as one file name that stays inside its folder. Plain text (an
// ordinary e-mail address, say) comes back unchanged; "/", "\", '"', "%",
// control characters, a leading "." and the second "." of each ".." are
// written as %XX of their UTF-8 bytes, so different texts never share a name.
QString safeFileName(const QString &text);
