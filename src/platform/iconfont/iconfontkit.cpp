#include "iconfontkit.h"

#include "platform/iconfont/fontfile.h"
#include "platform/iconfont/iconfontengine.h"

#include <QFontDatabase>
#include <QtDebug>

const QColor IconFontKit::defaultColor(50, 50, 50);
const QString IconFontKit::defaultFontResource = QStringLiteral(":/fonts/fontawesome-4.7.0.ttf");

IconFontKit::IconFontKit(QObject *parent)
    : QObject(parent)
{ }

bool IconFontKit::initFontAwesome(const QString &fontFile)
{
    const int id = addApplicationFontFile(fontFile);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        qWarning() << "Font awesome font could not be loaded!";
        return false;
    }
    m_family = families.first();
    return true;
}

QFont IconFontKit::font(int pixelSize) const
{
    QFont font(m_family);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

QIcon IconFontKit::icon(int character, const QVariantMap &options) const
{
    QColor color = defaultColor;
    const QVariant option = options.value(QStringLiteral("color"));
    if (option.canConvert<QColor>())
        color = option.value<QColor>();
    return QIcon(new IconFontEngine(m_family, character, color));
}
