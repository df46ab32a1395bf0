#pragma once

#include "platform/iconfont/fontfile.h"

#include <QLatin1String>
#include <QString>
#include <QTest>

#include <initializer_list>

// The program's fonts in a test, registered as start-up registers them: the
// icon font first, so that pictures of the screens show its glyphs and not
// empty boxes, then the text fonts named (files below :/assets/fonts/).
namespace ProgramFonts {

inline void registerFonts(std::initializer_list<const char *> textFonts)
{
    QVERIFY2(registerIconFont() != -1, "the icon font");
    for (const char *name : textFonts) {
        const QString file = QStringLiteral(":/assets/fonts/%1.ttf").arg(QLatin1String(name));
        QVERIFY2(addApplicationFontFile(file) != -1, qPrintable(file));
    }
}

} // namespace ProgramFonts
