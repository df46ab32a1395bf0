#include "customqcombobox.h"

#include "widgets/comboboxpopup.h"
#include "widgets/popupmask.h"
#include "widgets/uimetrics.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QWheelEvent>

namespace {

// The rules after the field rule, the same for both variants.
const char *const listRules = R"(
QComboBox QAbstractItemView {
    border: 1px solid #cccccc;
    border-radius: %5px;
    background-color: white;
    selection-background-color: %8;
    outline: none;
    margin: %6px;
}
QComboBox QAbstractItemView::item {
    padding-left:  %7px;
}
QComboBox QAbstractItemView::item:selected {
    border: none;
    background-color: %8;
    color: black;
}
QComboBox QAbstractItemView::item:!selected {
    border: none;
    color: black;
    padding-left: %7px;
}
QComboBox QAbstractItemView::item:hover {
    border: none;
    background-color: %8;
    color: black;
}
QComboBox::drop-down { border: 0px solid none;}
QComboBox::down-arrow { left: %3px; width: %4px; height: %4px; border: 0px solid none; }
QComboBox::down-arrow { image: url(:/assets/images/FontelloDirDown.png); }
QComboBox::down-arrow:disabled { image: url(:/assets/images/FontelloDirDownDisabled.png); })";

// fieldRadius fills %9, which only the upward variant's field rule holds.
QString fillTemplate(const QString &fieldRule, const QString &fieldBorder, int fieldRadius = -1)
{
    QString sheet = (fieldRule + QLatin1String(listRules))
                        .arg(px8)
                        .arg(fieldBorder)
                        .arg(-(px6 & ~1))
                        .arg(px14)
                        .arg(cornerRadius)
                        .arg(px1 + px20)
                        .arg(comboPopupMargin)
                        .arg(QStringLiteral("#40999999"));
    return fieldRadius < 0 ? sheet : sheet.arg(fieldRadius);
}

// The steps both variants share; the filter and the delegate are the
// variant's own.
void setUpCombo(QComboBox *combo, QObject *popupFilter, QAbstractItemDelegate *delegate,
                const QString &styleSheet)
{
    QAbstractItemView *view = combo->view();
    view->installEventFilter(popupFilter);
    view->setItemDelegate(delegate);
    QWidget *container = view->window();
    container->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    container->setAttribute(Qt::WA_TranslucentBackground);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    auto *shadow = new QGraphicsDropShadowEffect(combo);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0x44, 0x44, 0x44, 0x40));
    shadow->setBlurRadius(px20);
    view->setGraphicsEffect(shadow);
    PopupMask::install(container, view, px1 + px20); // the view's margin is the shadow's room
    container->setStyleSheet(
        QStringLiteral("QComboBoxPrivateContainer { background-color: transparent; }"));
    combo->setStyleSheet(styleSheet);
}

} // namespace

CustomQComboBox::CustomQComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setUpCombo(this, new myPopupFilter(this), new PopupItemDelegate(this), styleSheetText());
    // Not the combo box's default wheel focus: a wheel turned while scrolling
    // past the field must not take it and change the choice.
    setFocusPolicy(Qt::StrongFocus);
}

void CustomQComboBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

QString CustomQComboBox::styleSheetText()
{
    return fillTemplate(QStringLiteral("QComboBox {  padding: %1px; background-color: white; "
                                       "border: 1px solid %2;  border-radius: %5px; "
                                       "selection-background-color: %8;  }"),
                        borderColor.name(QColor::HexArgb));
}

CustomQComboBoxUp::CustomQComboBoxUp(QWidget *parent)
    : QComboBox(parent)
{
    setUpCombo(this, new myPopupUpFilter(this), new PopupUpItemDelegate(this), styleSheetText());
}

QString CustomQComboBoxUp::styleSheetText()
{
    return fillTemplate(QStringLiteral("QComboBox {  padding: %1px; background-color: #d2d2d2; "
                                       "border: 1px solid %2;  border-radius: %9px; "
                                       "selection-background-color: %8;  }"),
                        QStringLiteral("#9b9b9b"), px1 + cornerRadius);
}
