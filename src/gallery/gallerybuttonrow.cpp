#include "gallery/gallerybuttonrow.h"

#include "widgets/comboboxwithnamemodel.h"
#include "widgets/customqcombobox.h"
#include "widgets/uimetrics.h"

#include <QBoxLayout>
#include <QColor>
#include <QPushButton>

namespace {

QString buttonStyle(const QString &background, const QString &text, const QString &border,
                    const QString &hover, const QString &disabled)
{
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border-radius: %3px; "
                          "border: %4; padding-top: %5px; padding-bottom: %5px; "
                          "padding-left: 1px; padding-right: 1px; }\n"
                          "QPushButton:hover { background-color: %6; }\n"
                          "QPushButton:disabled { %7 }")
        .arg(background, text)
        .arg(scaledPx(3))
        .arg(border)
        .arg(scaledPx(8))
        .arg(hover, disabled);
}

} // namespace

GalleryButtonRow::GalleryButtonRow(QWidget *parent)
    : QWidget(parent)
{
    auto *rowColumn = new QVBoxLayout(this);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setSpacing(25);
    row->setContentsMargins(0, 0, 0, 0);
    rowColumn->addLayout(row);

    const int w = scaledPx(135);
    const int h = scaledPx(42);
    auto makeBox = [this, h](const QString &name, const QString &title, const QStringList &rows) {
        auto *box = new CustomQComboBoxUp(this);
        box->setObjectName(name);
        auto *model = new ComboBoxWithNameModel(box);
        model->setStringListWithName(rows, title);
        box->setModel(model);
        box->setFixedHeight(h);
        return box;
    };
    m_autoShowBox = makeBox(QStringLiteral("openAfterCombobox"),
                            tr("When to show this\nscreen automatically"),
                            {tr("Never"), tr("Always"), tr("After screenshot"), tr("After video")});
    m_filterBox = makeBox(QStringLiteral("viewCategory"), tr("Filter contents\nof this screen"),
                          {tr("All"), tr("Only images"), tr("Only videos")});
    auto makeButton = [this](const QString &name, const QString &text, const QString &style,
                             const QSize &size) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setStyleSheet(style);
        button->setFixedSize(size);
        return button;
    };
    const QString white = buttonStyle(
        QStringLiteral("#ffffff"), QStringLiteral("black"), QStringLiteral("1px solid #d3d3d3"),
        QStringLiteral("#d4d4d4"), QStringLiteral("background-color: #d4d4d4;"));
    const QString red = buttonStyle(
        QStringLiteral("#c44512"), QStringLiteral("white"), QStringLiteral("none"),
        QStringLiteral("#d57b57"),
        QStringLiteral("background-color: transparent; border: none; color: transparent;"));
    const QString accent = QColor(0x74, 0x94, 0xc3).name(QColor::HexArgb);
    const QString blue = buttonStyle(QStringLiteral("#2467C0"), QStringLiteral("white"),
                                     QStringLiteral("solid transparent"), accent,
                                     QStringLiteral("background-color: %1;").arg(accent));
    m_selectButton = makeButton(QStringLiteral("buttonSelect"), tr("Select all"), white, {w, h});
    m_deselectButton
        = makeButton(QStringLiteral("buttonDeselect"), tr("Deselect All"), white, {w, h});
    m_deleteButton = makeButton(QStringLiteral("buttonDelete"), tr("Delete selected"), red, {w, h});
    m_browserButton = makeButton(QStringLiteral("buttonOpenBrowser"), tr("Open in browser"), blue,
                                 {w + scaledPx(15), h});
    for (QWidget *widget :
         {static_cast<QWidget *>(m_autoShowBox), static_cast<QWidget *>(m_filterBox),
          static_cast<QWidget *>(m_selectButton), static_cast<QWidget *>(m_deselectButton),
          static_cast<QWidget *>(m_deleteButton)})
        row->addWidget(widget);
    row->addSpacerItem(new QSpacerItem(25, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_browserButton);
    // The window's own way out, also where no window manager draws a frame.
    m_closeButton
        = makeButton(QStringLiteral("buttonClose"), tr("Close"), white, {scaledPx(80), h});
    row->addWidget(m_closeButton);
    m_deleteButton->setEnabled(false);
}

void GalleryButtonRow::setSelectionMode(bool on)
{
    m_autoShowBox->setVisible(!on);
    m_filterBox->setVisible(!on);
    m_selectButton->setVisible(on);
    m_deselectButton->setVisible(on);
    m_deleteButton->setEnabled(on);
}
