#include "uimetrics.h"

#include "core/settings.h"
#include "widgets/appstylesheet.h"

#include <QRegularExpression>

#include <cmath>

int baseFontPixelSize = 15;
double interfaceScale = 1.0;

int px1 = 1, px2 = 2, px3 = 3, px4 = 4, px5 = 5, px6 = 6, px7 = 7, px8 = 8, px9 = 9, px10 = 10;
int px11 = 11, px12 = 12, px13 = 13, px14 = 14, px15 = 15, px16 = 16, px17 = 17, px18 = 18,
    px19 = 19, px20 = 20;
int px25 = 25, px30 = 30, px35 = 35, px40 = 40, px45 = 45, px50 = 50, px60 = 60, px80 = 80,
    px100 = 100;
int px180 = 180, px250 = 250, px300 = 300;

int cornerRadius;
int borderWidth;
int minFrameSide;
int captureHintFontSize;
int contentWidth;
QSize avatarSize;
QSize avatarButtonSize;
int avatarColumnWidth;
int iconFontPixelSize;
QSize roundButtonSize;
QSize pictureSize;
int mediaCornerRadius;
int iconLogoSize;
int onlineDotSize;
QSize smallSvgIconSize;
QSize mainWindowSize;
int chatWindowWidth;
int loginFieldMaxWidth;
int viewerAvatarSize;
int companyPopupOffset;
int countdownWidth;
int annotationBaseSize;
int editorButtonSize;
QMargins editorMargins;
QSize editorMinimumSize;
int editorBottomMargin;
int editorSideMargin;
int editorButtonRadius;
int commentImageWidth;
int attachmentMinSide;
QSize taskBarIconSize;
QSize taskIconSize;
QSize idleIconSize;
int miniBarLength;
int miniBarThickness;
std::array<int, 2> miniBarMargins;
int miniBarSnapDistance;
int miniBarEdgeMargin;
QPoint miniBarDefaultPosition;
QSize miniBarIconSize;
int comboPopupMargin;
int noteEditPadding;

const QMap<int, int> scaleSpacingTable = {{100, 3}, {110, 3}, {120, 3}, {125, 4}, {130, 4},
                                          {140, 4}, {150, 4}, {200, 3}, {250, 3}, {300, 3}};

const QColor accentColor(0x38, 0x6a, 0xb3);
const QColor accentHoverColor(0x74, 0x94, 0xc3);
const QColor borderColor(0xde, 0xde, 0xde);
const QColor panelColor(0xf4, 0xf4, 0xf4);
const QColor controlsColor(0xfa, 0xfa, 0xfa);
const QColor hoverColor(0xec, 0xec, 0xec);
const QColor clickableBackgroundColor(Qt::white);
const QColor defaultTextColor(0x2a, 0x73, 0xe1);
const QColor warningColor(0xc4, 0x45, 0x12);
const QColor counterBadgeColor(0xc4, 0x45, 0x12);
const QColor userLogoColor(0xb2, 0x22, 0x22);
const QColor projectLogoColor(0xed, 0x87, 0x4f);
const QColor logoTextColor(Qt::white);
const QColor commentLinkColor(0x16, 0x60, 0xa1);
const QColor commentHighlightColor(0xe1, 0xed, 0xfd);
const QColor commentSelectionColor(0x69, 0xa2, 0xef);
const QColor commentMarkColor(0xfa, 0xfa, 0xd2);
const QColor taskBarTextColor(Qt::black);
const QColor taskBarBackColor(Qt::white);
const QColor taskBarBackColor2(Qt::white);
const QColor taskBarMutedColor(Qt::gray);
const QColor taskRowBackColor(Qt::white);
const QColor taskRowLinkColor(0x34, 0x76, 0xd4);
const QColor taskRowMutedColor(Qt::gray);
const std::array<QColor, 4> loginColors = {QColor(0x38, 0x6a, 0xb3), QColor(0xb4, 0x08, 0x00),
                                           QColor(0x2d, 0x5d, 0xa3), QColor(0x7e, 0xa8, 0xe8)};
const std::array<QColor, 2> noteEditColors = {QColor(0x17, 0x45, 0x88), QColor(0x8a, 0xb9, 0xff)};
const QColor buttonLabelColor(0x58, 0x8b, 0xd6);
const std::array<QColor, 2> linkLabelColors = {QColor(0x7e, 0xa8, 0xe8), QColor(0x90, 0xb0, 0xe0)};
const QColor commentRowColor(0xfb, 0xfb, 0xfb);
const std::array<QColor, 9> annotationColors
    = {QColor(0xda, 0x00, 0x00), QColor(0xb0, 0x00, 0x67), QColor(0x00, 0x00, 0xdc),
       QColor(0x23, 0x8e, 0x24), QColor(0xfc, 0x73, 0x00), QColor(0xff, 0xeb, 0x2c),
       QColor(0xaf, 0xd5, 0x10), QColor(Qt::black),        QColor(Qt::white)};
const QColor miniBarColor(0x25, 0x36, 0x4a);
const QColor audioCommentColor(0xf8, 0xf8, 0xf8);
const QColor timerRunningBadgeColor(0x58, 0x9a, 0xe8);
const QColor onlineBadgeColor(0x23, 0x8e, 0x24);
const QColor badgeTextColor(Qt::white);

const QString jpegMimeType = QStringLiteral("image/jpeg");
const QString jpegSuffix = QStringLiteral("jpg");
const QString startTrackingText = QStringLiteral("Start tracking");
const QString stopTrackingText = QStringLiteral("Stop tracking");
const QString agreeToScreenshotKey = QStringLiteral("agreeToScreenshot");
const QString selectAreaHint = QStringLiteral("Click and drag to select area");
const QString hintFontFamily = QStringLiteral("Arial");

QString appStyleSheet;

namespace {

// The base of the last buildUiMetrics(); the ladder starts out at base 15.
int metricsBase = 15;

struct LadderEntry
{
    int k;
    int *value;
};

const LadderEntry ladder[]
    = {{1, &px1},     {2, &px2},    {3, &px3},   {4, &px4},   {5, &px5},     {6, &px6},
       {7, &px7},     {8, &px8},    {9, &px9},   {10, &px10}, {11, &px11},   {12, &px12},
       {13, &px13},   {14, &px14},  {15, &px15}, {16, &px16}, {17, &px17},   {18, &px18},
       {19, &px19},   {20, &px20},  {25, &px25}, {30, &px30}, {35, &px35},   {40, &px40},
       {45, &px45},   {50, &px50},  {60, &px60}, {80, &px80}, {100, &px100}, {180, &px180},
       {250, &px250}, {300, &px300}};

QSize square(int side)
{
    return QSize(side, side);
}

void buildAvatarSizes()
{
    const int px33 = scaledPx(33);
    avatarSize = square(px33);
    // The button grows by one pixel when the logo would sit half a pixel off
    // its centre.
    int side = roundHalfAway(roundHalfAway(3.0 * px33) * 0.5);
    if ((side - px33) % 2 != 0)
        ++side;
    avatarButtonSize = square(side);
    avatarColumnWidth = side + px18;
    iconFontPixelSize = (2 * px33) / 3;
    roundButtonSize = square(iconFontPixelSize * 64 / 40);
}

void buildNamedSizes()
{
    cornerRadius = px3;
    borderWidth = px1 == 0 ? 1 : px1;
    minFrameSide = roundUpToEven(px10);
    captureHintFontSize = px15;
    contentWidth = scaledPx(915) + 2 * px20 - 2 * scaledPx(38);
    buildAvatarSizes();
    pictureSize = square(px100);
    mediaCornerRadius = px3;
    iconLogoSize = scaledPx(52);
    onlineDotSize = px12;
    smallSvgIconSize = QSize(px12, -1);
    mainWindowSize = QSize(scaledPx(1032), scaledPx(820));
    chatWindowWidth = scaledPx(425);
    loginFieldMaxWidth = scaledPx(305);
    viewerAvatarSize = scaledPx(36);
    companyPopupOffset = px17;
    countdownWidth = px100;
    annotationBaseSize = px15;
    editorButtonSize = scaledPx(56);
    editorMargins = QMargins(0, px5, px12, px5);
    editorMinimumSize = QSize(px100, px40);
    editorBottomMargin = 2 * px8;
    editorSideMargin = 0;
    editorButtonRadius = px3;
    taskBarIconSize = square(scaledPx(22));
    taskIconSize = square(scaledPx(32));
    idleIconSize = square(px80);
}

void buildMiniBarSizes()
{
    miniBarLength = scaledPx(330);
    miniBarThickness = px25;
    miniBarMargins = {px4, px8};
    miniBarSnapDistance = scaledPx(22);
    miniBarEdgeMargin = px45;
    miniBarDefaultPosition = QPoint(px100, px100);
    miniBarIconSize = square(px16);
    comboPopupMargin = px6;
    noteEditPadding = px15;
}

} // namespace

int roundHalfAway(double value)
{
    return int(std::lround(value));
}

int roundUpToEven(int n)
{
    return n + (n & 1);
}

int scaleSpacingExtra(int startupScalePercent)
{
    return scaleSpacingTable.value(startupScalePercent, 0);
}

AppStyleSheetValues appStyleSheetValues(int startupScalePercent)
{
    AppStyleSheetValues v {};
    v.px2 = px2;
    v.px3 = px3;
    v.px4 = px4;
    v.px5 = px5;
    v.px8 = px8;
    v.px9 = px9;
    v.px10 = px10;
    v.px12 = px12;
    v.px14 = px14;
    v.px15 = px15;
    v.px16 = px16;
    v.px20 = px20;
    v.px26 = scaledPx(26);
    v.px30 = px30;
    v.cornerRadius = cornerRadius;
    v.borderWidth = borderWidth;
    v.grooveHeight = roundUpToEven(px5);
    v.handleSide = roundUpToEven(px12);
    v.checkSpacing = scaledPx(10 + scaleSpacingExtra(startupScalePercent));
    v.accentColor = accentColor;
    v.accentHoverColor = accentHoverColor;
    v.borderColor = borderColor;
    v.panelColor = panelColor;
    v.controlsColor = controlsColor;
    return v;
}

int scaledPx(int k)
{
    return roundHalfAway(k * double(metricsBase) / 15.0);
}

void buildUiMetrics(int startupScalePercent)
{
    metricsBase = baseFontPixelSize;
    for (const LadderEntry &entry : ladder)
        *entry.value = scaledPx(entry.k);
    buildNamedSizes();
    buildMiniBarSizes();
    interfaceScale = startupScalePercent / 100.0;
    commentImageWidth = roundHalfAway(565 * interfaceScale);
    attachmentMinSide = roundHalfAway(100 * interfaceScale);
    appStyleSheet = composeAppStyleSheet(appStyleSheetValues(startupScalePercent));
}

void buildUiMetrics()
{
    buildUiMetrics(Settings::startupScaleFactor());
}

QUrl screenshotStatsPage(const QString &webHost, const QString &companyId)
{
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (webHost.isEmpty() || !label.match(companyId).hasMatch())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(companyId + QLatin1Char('.') + webHost, QUrl::StrictMode);
    url.setPath(QStringLiteral("/stats/screenshots"));
    return url;
}
