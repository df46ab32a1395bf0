#include "appstylesheet.h"

#include <QVariant>
#include <QVector>

namespace {

// One rule per line; %1 to %45 are filled in order by composeAppStyleSheet().
const char styleTemplate[] = R"qss(* { color: black; background-color: transparent }
*:disabled { color: gray; }
.QWidget#centralWidget { color: black; background: white }
QStackedWidget#stackedWidget { background: white }
QWidget#statusWidget { background-color: white; }
QWidget#controlBarWidget { background-color: %23; }
QWidget#filtersStackedWidget { background-color: %23; }
QWidget#ticketsWidget { background-color: %23 }
QWidget#ticketCommentsPage { background-color: %23; }
SettingsForm { background-color: %23 }
QWidget#scrollAreaWidgetContents { background-color: %23; }
QLabel#appTitleLabel { color: blue; font-size: %1px }
QLabel#newVersionAvalableLabel { color: #c44512 }
QLabel#notificationBar { padding-left: %15; padding-right: %15; padding-top: %16; padding-bottom: %16; border-top-left-radius: %17px; border-top-right-radius: %17px; }
QPushButton { background: %13; color: white; border-radius: %2px; border-width: 0px; border-color: transparent; padding-top: %3px; padding-bottom: %3px; padding-left: %4px; padding-right: %4px; }
QPushButton:hover { background: %14; }
QPushButton:disabled { background: darkgrey; }
QPushButton#checkUpdatesButton { background: none; border: none; color: blue; }
QLabel#newVersionLabel { color: #bd4717; font-weight: bold; }
QPushButton#updatePushButton { background: #bd4717; }
QPushButton#updatePushButton:hover { background: #e66a37; }
QListView { background-color: white; border: none }
.HoveringListView#ticketsListView { background-color: %23; border: none; selection-background-color: #e8f1fd; }
QLabel#indicatorLabel { background: none; }
QLabel#keyboardDisplayLabel { color: #bd4717; }
HeaderWidget { background-color: white; }
QLineEdit { padding: %7px; border: %8px solid %10; border-radius: %9px; background: white }
QLineEdit#keywordLineEdit { border: %21px solid %22; }
QLineEdit#taskEdit { padding: 0px; }
LineEditNote { border-width: 1px; padding: %11px; border-radius: %12px; }
QComboBox { background-color: #c5c5c5; border: 0px solid none }
QComboBox::drop-down { border: 0px solid yellow }
QComboBox::down-arrow { left: %37px; width: %36px; height: %36px; border: 0px solid none }
QComboBox::down-arrow { image: url(:/assets/images/FontelloDirDown.png); }
QComboBox::down-arrow:disabled { image: url(:/assets/images/FontelloDirDownDisabled.png); }
IdleDialog { background: white; }
QScrollBar:vertical { border: none;width: %5px; background: #d0d0d0; border-radius: %6px; }
QScrollBar:horizontal { border: none;height: %5px; background: #d0d0d0; border-radius: %6px; }
QScrollBar::handle { border: none;background: #a0a0a0; border-radius: %6px; }
QScrollBar::add-line { border:none;background:none;height: 0px;subcontrol-position:bottom;subcontrol-origin:margin; }
QScrollBar::sub-line { border:none;background:none;height: 0px;subcontrol-position:top;subcontrol-origin:margin; }
QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical { outline: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { outline: none; background: none; }
QFrame[frameShape="1"], QFrame[frameShape="4"], QFrame[frameShape="5"] { color: #cccccc; }
QLabel#projectToolTip { background-color: #494949; color: white; border-radius: %18px; padding-top: %19px; padding-bottom: %19px; padding-left: %20px; padding-right: %20px; }
QToolTip { background-color: black; color: white; padding: 10px; border: 1px solid black; opacity: 200; }
ComboBox { border: %21px solid %22; border-radius: %9px; }
CommentsListWidget { background-color: %23; }
CommentsListWidget QTextBrowser { background-color: transparent; border: none; }
QFrame#commentWidgetToolBarPopUp { background-color: white; border: 1px solid #d5d5d5 ; border-radius: %32px; }
QFrame#commentEditorStatusFrame { background-color: %23; }
VideoPlayerControls QSlider::groove:horizontal { height: %24px; background: #ffffff; margin: %25px 0; border-radius: %29px; }
VideoPlayerControls QSlider::handle:horizontal { background: #ffffff; width: %26px; height: %26px; margin-top: -%27px; margin-bottom: -%27px; border-radius: %28px; }
AudioPlayerControls QSlider::groove:horizontal { height: %24px; background: #c0c0c0; margin: %25px 0; border-radius: %29px; }
AudioPlayerControls QSlider::handle:horizontal { background: #808080; width: %26px; height: %26px; margin-top: -%27px; margin-bottom: -%27px; border-radius: %28px; }
CommentWidget QMenu { background-color: white; }
CommentWidget QMenu::item { background-color: white; color: black; }
CommentWidget QMenu::item:selected { background-color: rgb(241, 241, 241); color: black; }
CommentWidget QMenu::item:disabled { color: grey; }
CommentTextEdit { background-color: white; border: none; }
CommentEditor { background-color: %23; }
CommentEditor QFrame#commentEditorReplyFrame { background-color: white; }
CommentEditor QFrame#commentEditorFrame { background-color: white; border-radius: %33px; border: %21px solid %22; }
CommentEditor QWidget#commentEditorControlsWidget { background-color: %34; border-bottom-right-radius: %33; border-bottom-left-radius: %33 }
CommentEditor QPushButton#sendTicketCommentButton { background: %13; color: white; border-radius: %32px; border-width: 0px; border-color: transparent; padding-top: %3px; padding-bottom: %3px; padding-left: %4px; padding-right: %4px; }
CommentEditor QWidget#commentEditorAttachmentsWidget { background-color: transparent; border-top-right-radius: %33; border-top-left-radius: %33 }
ToolTipWidget { background-color: white; border: 1px solid #d5d5d5 ; }
AttachWidget QProgressBar { border: 0px solid transparent; text-align: left; border-radius: %35px; background-color: %13; }
AttachWidget QProgressBar::chunk { background-color: %34; }
QLabel#systemSettingsLabel#screenshotVideoSettings { font-weight: bold; font-size: %30px; }
SettingsForm QPushButton { background: %13; color: white; border-radius: %31px; border-width: 0px; border-color: transparent; padding-top: %3px; padding-bottom: %3px; padding-left: %45px; padding-right: %45px; }
QRadioButton::indicator { width: %39px; height: %39px; color: black; background: transparent; }
QRadioButton::indicator:unchecked { image: url(:/assets/images/radioButtonOff.svg); }
QRadioButton::indicator:unchecked:disabled { image: url(:/assets/images/radioButtonOffDisable.svg); }
QRadioButton::indicator:checked { image: url(:/assets/images/radioButtonOn.svg); }
QRadioButton::indicator:checked:disabled { image: url(:/assets/images/radioButtonOnDisable.svg); }
QCheckBox::indicator { width: %36px; height: %36px; color: black; background: transparent; }
QCheckBox::indicator:unchecked { image: url(:/assets/images/checkBoxOff.svg); }
QCheckBox::indicator:unchecked:disabled { image: url(:/assets/images/checkBoxOffDisabled.svg); }
QCheckBox::indicator:checked { image: url(:/assets/images/checkBoxOn.svg); }
QCheckBox::indicator:checked:disabled { image: url(:/assets/images/checkBoxOnDisabled.svg); }
QMessageBox { color: black; background-color: white; }
QMenu { color: black; background-color: white; }
QMenu::item::selected { background-color: #e8e8e8; }
InfoDialog { color: black; background-color: white }
LinkPreview { color: black; background-color: white }
SettingsForm QLineEdit { padding: %38px; border: 1px solid %10; border-radius: %12px; background: white }
SettingsForm QLineEdit#keywordLineEdit { border: 1px solid %22; }
SettingsForm LineEditNote { border-width: 1px; padding: %38px; border-radius: %12px; }
SettingsForm QComboBox { padding: %38px; background-color: white; border: 1px solid %10 }
SettingsForm QComboBox::drop-down { border: 0px solid none }
SettingsForm QComboBox::down-arrow { left: %37px; width: %36px; height: %36px; border: 0px solid none }
SettingsForm QComboBox::down-arrow { image: url(:/assets/images/FontelloDirDown.png); }
SettingsForm QComboBox::down-arrow:disabled { image: url(:/assets/images/FontelloDirDownDisabled.png); }
SettingsForm QCheckBox, QRadioButton { spacing: %40px }
SettingsForm #systemSettingsLabel, SettingsForm #interfaceSettingLabel, SettingsForm #hotkeySettingLabel, SettingsForm #screenshotAndVideoSettingLabel, SettingsForm #troubleshootingLabel { font-family: "Open Sans"; font-size: %42px; font-weight: 500; }
SettingsForm QCheckBox, SettingsForm QRadioButton, SettingsForm QLabel, SettingsForm QComboBox, SettingsForm QLineEdit, SettingsForm KeySequenceEditFocused, SettingsForm QPushButton { font-family: "Arial"; font-weight: 400; font-size: %41px; }
SettingsForm QCheckBox, SettingsForm QRadioButton { margin-top: %43px; margin-bottom: %43px; }
SettingsForm #scaleWidget QRadioButton { spacing: %44px; }
QFileDialog { background-color:white; }
QFileDialog QWidget { background-color:white; }
QFileDialog QPushButton { background-color: %13; border-width: 0px; }
QFileDialog QPushButton:checked { background-color: %14; }
QFileDialog QPushButton:hover:!checked { background-color: %14; }
QFileDialog QPushButton:checked { background-color: %14; }
)qss";

QVariant color(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// The values of %1 to %45, in order.
QVector<QVariant> placeholderValues(const AppStyleSheetValues &v)
{
    const int spacing = v.checkSpacing;
    const int controlFont = spacing % 2 != 0 ? spacing - 1 : spacing;
    return {v.px26,
            v.cornerRadius,
            v.px8,
            v.px26,
            v.px8,
            v.cornerRadius,
            v.px9,
            v.borderWidth,
            v.cornerRadius,
            color(v.borderColor),
            v.px15,
            v.cornerRadius,
            color(v.accentColor),
            color(v.accentHoverColor),
            v.px30,
            v.px10,
            v.px10,
            v.cornerRadius,
            v.px4,
            v.px20,
            v.borderWidth,
            color(v.borderColor),
            color(v.panelColor),
            v.grooveHeight,
            v.px2,
            v.handleSide,
            (v.handleSide - v.grooveHeight) / 2,
            v.cornerRadius,
            v.cornerRadius,
            v.px14,
            v.cornerRadius,
            v.cornerRadius,
            v.cornerRadius,
            color(v.controlsColor),
            v.cornerRadius,
            v.px14,
            -v.px5,
            v.px8,
            v.px12,
            spacing,
            controlFont,
            v.px16,
            v.px3,
            v.px4,
            v.px20};
}

} // namespace

// One pass over the template; QString::arg() for each value would read the
// whole sheet once per value. A place marker is "%" and one or two digits, as
// for arg(); the template holds each of %1 to %45.
QString composeAppStyleSheet(const AppStyleSheetValues &values)
{
    const QVector<QVariant> args = placeholderValues(values);
    const int length = int(sizeof styleTemplate) - 1;
    const auto isDigit = [](char c) {
        return c >= '0' && c <= '9';
    };
    QString sheet;
    sheet.reserve(length + length / 8);
    for (int i = 0; i < length; ++i) {
        int digits = 0;
        int number = 0;
        while (styleTemplate[i] == '%' && digits < 2 && i + 1 + digits < length
               && isDigit(styleTemplate[i + 1 + digits])) {
            number = number * 10 + (styleTemplate[i + 1 + digits] - '0');
            ++digits;
        }
        if (digits > 0 && number >= 1 && number <= args.size()) {
            sheet += args.at(number - 1).toString();
            i += digits;
        } else {
            sheet += QLatin1Char(styleTemplate[i]);
        }
    }
    return sheet;
}
