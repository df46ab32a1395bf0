// Renders every painter of PixmapUtils onto one sheet and keeps it as
// build-tree artefact "tests/widgets/pixmaputils-contact-sheet.png", to look
// at the interface's small pictures in one place.

#include "paintfixtures.h"

#include "widgets/pixmaputils.h"

#include <QLinearGradient>

using namespace PaintFixtures;

namespace {

QPixmap photo(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x2d, 0x5d, 0xa3));
    gradient.setColorAt(0.5, QColor(0xfc, 0x73, 0x00));
    gradient.setColorAt(1, QColor(0x23, 0x8e, 0x24));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(pixmap.rect().adjusted(size.width() / 4, size.height() / 4,
                                               -size.width() / 4, -size.height() / 4));
    return pixmap;
}

QPixmap halfTransparent(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xb4, 0x08, 0x00));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(pixmap.rect().adjusted(4, 4, -4, -4));
    return pixmap;
}

struct Entry
{
    QString name;
    QPixmap pixmap;
};

QVector<Entry> logos()
{
    const QPixmap face = photo(QSize(120, 120));
    return {
        {"roundLogo", PixmapUtils::roundLogo(face, avatarSize)},
        {"roundLogo white", PixmapUtils::roundLogo(face, QSize(52, 52), true)},
        {"roundLogoUnscaled", PixmapUtils::roundLogoUnscaled(photo(QSize(40, 40)), QSize(52, 52))},
        {"initialsLogo user",
         PixmapUtils::initialsLogo("anna-maria smith", logoTextColor, userLogoColor, avatarSize,
                                   false, false, 0, "Open Sans")},
        {"initialsLogo project",
         PixmapUtils::initialsLogo("Tavo desktop", logoTextColor, projectLogoColor, QSize(52, 52),
                                   true, false, 0, "Open Sans")},
        {"iconFontLogo",
         PixmapUtils::iconFontLogo(0xe86a, Qt::white, true, QColor(0x38, 0x6a, 0xb3), px15)},
        {"sampleGlyphLogo", PixmapUtils::sampleGlyphLogo()},
        {"colorizedLogo",
         PixmapUtils::colorizedLogo(PixmapUtils::iconFontPixmap(0xf0e0, 20, Qt::white), avatarSize,
                                    accentColor)},
        {"colorizedTabLogo",
         PixmapUtils::colorizedTabLogo(PixmapUtils::iconFontPixmap(0xf0e0, 20, Qt::black),
                                       avatarSize, hoverColor, QSize(8, 8))},
        {"notificationLogo",
         PixmapUtils::notificationLogo(PixmapUtils::roundLogo(face, avatarButtonSize),
                                       avatarButtonSize, "12", QSize(28, 28), badgeTextColor,
                                       counterBadgeColor, Qt::transparent)},
        {"onlineLogo",
         PixmapUtils::onlineLogo(PixmapUtils::roundLogo(face, avatarSize), avatarSize,
                                 timerRunningBadgeColor)},
    };
}

QVector<Entry> pictures()
{
    const QPixmap landscape = photo(QSize(320, 200));
    return {
        {"roundedCornersPixmap",
         PixmapUtils::roundedCornersPixmap(landscape, QSize(90, 60), 8, panelColor)},
        {"roundedRectPixmap",
         PixmapUtils::roundedRectPixmap(landscape, QSize(80, 80), 8, false, hoverColor)},
        {"roundedRectPixmapNoMargin",
         PixmapUtils::roundedRectPixmapNoMargin(landscape, QSize(80, 80), 8, false, Qt::white)},
        {"...NoMargin hover",
         PixmapUtils::roundedRectPixmapNoMargin(landscape, QSize(80, 80), 8, true, Qt::white)},
        {"videoThumbnail play",
         PixmapUtils::videoThumbnailPixmap(landscape, QSize(120, 80), 8, false, true, 1,
                                           Qt::black)},
        {"videoThumbnail frame",
         PixmapUtils::videoThumbnailPixmap(landscape, QSize(120, 80), 8, true, false, 1,
                                           Qt::black)},
        {"avatarPixmap",
         PixmapUtils::avatarPixmap(landscape, QSize(100, 100), QSize(150, 150), mediaCornerRadius,
                                   15, 1, panelColor)},
        {"avatarPixmap checker",
         PixmapUtils::avatarPixmap(halfTransparent(QSize(60, 60)), QSize(100, 100), QSize(150, 150),
                                   10, PixmapUtils::TopLeft | PixmapUtils::BottomRight, 1,
                                   panelColor)},
    };
}

QVector<Entry> controls()
{
    const QString icon = QStringLiteral(":/assets/images/playIcon.svg");
    QVector<Entry> entries {
        {"iconFontPixmap",
         PixmapUtils::iconFontPixmap(0xf188, 32, warningColor, QMargins(4, 4, 4, 4))},
        {"rotatedIconFontPixmap",
         PixmapUtils::rotatedIconFontPixmap('x', QSize(32, 32), warningColor, 45)},
        {"rotatedPixmap", PixmapUtils::rotatedPixmap(photo(QSize(60, 40)), true, false, 30)},
        {"trimIcon left", PixmapUtils::trimIcon(QSize(16, 48), false, accentColor)},
        {"trimIcon right", PixmapUtils::trimIcon(QSize(16, 48), true, accentColor)},
        {"nextPrevArrow", PixmapUtils::nextPrevArrow(true, false, PixmapUtils::NextDisabled)},
        {"audioWavePixmap",
         PixmapUtils::audioWavePixmap({0, 20, 0, 90, 0, 128, 0, 60, 0, 100, 0, 30, 0, 75, 0, 10},
                                      QSize(0, 40), accentColor, 7)},
        {"svgIcon", PixmapUtils::svgIcon(icon, QSize(px30, -1))},
        {"svgPixmap", PixmapUtils::svgPixmap(icon, QSize(48, 48), 12)},
        {"svgLogoPixmap", PixmapUtils::svgLogoPixmap(icon, QSize(52, 52))},
    };
    for (int angle = 0; angle < 360; angle += 90)
        entries.append({QStringLiteral("spinnerFrame %1").arg(angle),
                        PixmapUtils::spinnerFrame(QSize(28, 28), angle)});
    return entries;
}

} // namespace

class TestPixmapContactSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPainterOnOneSheet();
};

void TestPixmapContactSheet::initTestCase()
{
    registerFonts();
    useMetrics(15);
}

void TestPixmapContactSheet::everyPainterOnOneSheet()
{
    const QVector<QVector<Entry>> rows {logos(), pictures(), controls()};
    const int cell = 210;
    const int columns = 5;
    int lines = 0;
    for (const QVector<Entry> &row : rows)
        lines += (row.size() + columns - 1) / columns;

    QImage sheet(columns * cell, lines * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xf8, 0xf8, 0xf8));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    int line = 0;
    for (const QVector<Entry> &row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            const Entry &entry = row.at(i);
            QVERIFY2(!entry.pixmap.isNull(), qPrintable(entry.name));
            const QRect box((i % columns) * cell, (line + i / columns) * cell, cell, cell);
            painter.setPen(borderColor);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            const QSize size = entry.pixmap.size() / entry.pixmap.devicePixelRatio();
            painter.drawPixmap(QRect(QPoint(box.center().x() - size.width() / 2,
                                            box.top() + (cell - 24 - size.height()) / 2),
                                     size),
                               entry.pixmap);
            painter.setPen(Qt::black);
            painter.drawText(box.adjusted(4, 0, -4, -6), Qt::AlignHCenter | Qt::AlignBottom,
                             entry.name);
        }
        line += (row.size() + columns - 1) / columns;
    }
    painter.end();
    const QString file
        = QStringLiteral(TAVO_BINARY_DIR "/tests/widgets/pixmaputils-contact-sheet.png");
    QVERIFY(sheet.save(file));
}

QTEST_MAIN(TestPixmapContactSheet)
#include "tst_pixmapcontactsheet.moc"
