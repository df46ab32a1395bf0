#pragma once

#include <QColor>
#include <QMap>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

#include <array>

struct AppStyleSheetValues;

// Every pixel size of the interface follows the pixel size of the application
// font: a size designed as K pixels for a 15-pixel font is
// round(K * baseFontPixelSize / 15). buildUiMetrics() computes the sizes, the
// scale-dependent values and the application style sheet once at start-up,
// after the application font is set and before any window exists; from then
// on everything here is read-only. GUI thread only.

// The application font's pixel size as the font system resolves it. Start-up
// stores it before calling buildUiMetrics().
extern int baseFontPixelSize;
// The start-up interface scale in percent divided by 100 (1.25 for 125 %).
extern double interfaceScale;

// Computes every value below from baseFontPixelSize and the interface scale
// in percent that the program started with.
void buildUiMetrics(int startupScalePercent);
// The same with the start-up scale of the settings (Settings::startupScaleFactor).
void buildUiMetrics();

// round(k * base / 15), rounded half away from zero, for the base of the last
// buildUiMetrics() (15 before it). For sizes that are not on the ladder.
int scaledPx(int k);
// n + (n & 1): the smallest even number not below n.
int roundUpToEven(int n);
// Rounds half away from zero, the rounding of every size of the toolkit.
int roundHalfAway(double value);

// The ladder of stored sizes, pxK == scaledPx(K); each is K before
// buildUiMetrics() runs.
extern int px1, px2, px3, px4, px5, px6, px7, px8, px9, px10;
extern int px11, px12, px13, px14, px15, px16, px17, px18, px19, px20;
extern int px25, px30, px35, px40, px45, px50, px60, px80, px100;
extern int px180, px250, px300;

// Named sizes.
extern int cornerRadius;
extern int borderWidth;
extern int minFrameSide;
extern int captureHintFontSize;
extern int contentWidth;
extern QSize avatarSize;
extern QSize avatarButtonSize;
extern int avatarColumnWidth;
extern int iconFontPixelSize;
extern QSize roundButtonSize;
extern QSize pictureSize;
extern int mediaCornerRadius;
extern int iconLogoSize;
extern int onlineDotSize;
extern QSize smallSvgIconSize; // height -1: follows the picture
extern QSize mainWindowSize;
extern int chatWindowWidth;
extern int loginFieldMaxWidth;
extern int viewerAvatarSize;
extern int companyPopupOffset;
extern int countdownWidth;
extern int annotationBaseSize;
extern int editorButtonSize;
extern QMargins editorMargins;
extern QSize editorMinimumSize;
extern int editorBottomMargin;
extern int editorSideMargin;
extern int editorButtonRadius;
extern int commentImageWidth;
extern int attachmentMinSide;
extern QSize taskBarIconSize;
extern QSize taskIconSize;
extern QSize idleIconSize;
extern int miniBarLength;
extern int miniBarThickness;
extern std::array<int, 2> miniBarMargins;
extern int miniBarSnapDistance;
extern int miniBarEdgeMargin;
extern QPoint miniBarDefaultPosition;
extern QSize miniBarIconSize;
extern int comboPopupMargin;
extern int noteEditPadding;

// Interface scale in percent -> extra spacing of the settings form's check
// boxes and radio buttons; a scale without an entry has no extra.
extern const QMap<int, int> scaleSpacingTable;
// The extra spacing of the settings form's check boxes for a scale (0 for a
// scale without an entry in scaleSpacingTable).
int scaleSpacingExtra(int startupScalePercent);

// The palette.
extern const QColor accentColor;
extern const QColor accentHoverColor;
extern const QColor borderColor;
extern const QColor panelColor;
extern const QColor controlsColor;
extern const QColor hoverColor;
extern const QColor clickableBackgroundColor;
extern const QColor defaultTextColor;
extern const QColor warningColor;
extern const QColor counterBadgeColor;
extern const QColor userLogoColor;
extern const QColor projectLogoColor;
extern const QColor logoTextColor;
extern const QColor commentLinkColor;
extern const QColor commentHighlightColor;
extern const QColor commentSelectionColor;
extern const QColor commentMarkColor;
extern const QColor taskBarTextColor;
extern const QColor taskBarBackColor;
extern const QColor taskBarBackColor2;
extern const QColor taskBarMutedColor;
extern const QColor taskRowBackColor;
extern const QColor taskRowLinkColor;
extern const QColor taskRowMutedColor;
extern const std::array<QColor, 4> loginColors;
extern const std::array<QColor, 2> noteEditColors;
extern const QColor buttonLabelColor;
extern const std::array<QColor, 2> linkLabelColors;
extern const QColor commentRowColor;
extern const std::array<QColor, 9> annotationColors;
extern const QColor miniBarColor;
extern const QColor audioCommentColor;
extern const QColor timerRunningBadgeColor;
extern const QColor onlineBadgeColor;
extern const QColor badgeTextColor;

// Shared texts.
extern const QString jpegMimeType;
extern const QString jpegSuffix;
extern const QString startTrackingText;
extern const QString stopTrackingText;
extern const QString agreeToScreenshotKey;
extern const QString selectAreaHint;
extern const QString hintFontFamily;

// The screenshot statistics page of a company: "https://<companyId>.<webHost>
// /stats/screenshots". An id that is not a valid host label (letters, digits
// and inner hyphens) or an empty host gives an invalid address.
QUrl screenshotStatsPage(const QString &webHost, const QString &companyId);

// The application style sheet; empty until buildUiMetrics() has run.
extern QString appStyleSheet;
// The sizes and colours of the style sheet for the current metrics and the
// interface scale in percent that the program started with.
AppStyleSheetValues appStyleSheetValues(int startupScalePercent);
