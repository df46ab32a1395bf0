#include "mainwindow/formappearance.h"
#include "ui_mainform.h"

#include "comments/commenteditor.h"
#include "comments/commentsview.h"
#include "comments/syncbutton.h"
#include "tasks/hintwidget.h"
#include "widgets/clickablelabel.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>

#include <cmath>

namespace {

// Glyphs of the program's icon font on the comments page's header.
constexpr ushort editTagsGlyph = 0xe828;
constexpr ushort addTagGlyph = 0xe86f;
const QColor tagButtonColor(0x58, 0x58, 0x58);
constexpr int boldWeight = 75;

// The texts belong to the form's translation context.
QString formText(const char *text)
{
    return QCoreApplication::translate("MainForm", text);
}

// Separator lines are one pixel thick, or vanish with the smallest fonts.
int lineThickness()
{
    return px1 > 0 ? 1 : 0;
}

// Height of the comments page's header: one icon row with a margin above and
// below.
int commentsHeaderHeight()
{
    return commentsBarHeight() + 2 * px10;
}

// The header and the editor of the comments page float over the comments,
// which scroll beneath them.
void floatOverCommentsView(Ui::MainForm *ui, QWidget *widget, const QSize &size)
{
    const QPoint topLeft = widget->geometry().topLeft();
    ui->verticalLayout_3->removeWidget(widget);
    widget->setGeometry(QRect(topLeft, size));
    // Out of the layout it floats over the list, which would otherwise lie
    // on top of a widget made before it and take its clicks.
    widget->raise();
}

} // namespace

int FormAppearance::projectInset()
{
    return (projectCellSize() / 2 - projectIconSize() / 2) / 2;
}

void FormAppearance::styleLists(Ui::MainForm *ui, QWidget *form)
{
    form->setMinimumSize(formMinimumSize());
    ui->leftPaneVerticalLayout->setContentsMargins(0, px2, 0, px10);

    ui->projectsListView->setFixedWidth(projectsPaneWidth());
    ui->projectsListView->verticalScrollBar()->setSingleStep(px6);
    ui->projectsListView->setIconSize(QSize(projectIconSize(), projectIconSize()));
    ui->avatarLabel->setMinimumSize(projectCellSize(), projectCellSize());

    ui->verticalLine->setFixedWidth(lineThickness());
    ui->verticalLine->setLineWidth(lineThickness());
    ui->horizontalLine->setFixedHeight(lineThickness());
    ui->horizontalLine->setLineWidth(lineThickness());
    ui->splitter->setStretchFactor(0, 1);

    auto *taskbarLayout = new QHBoxLayout(ui->taskbarContainerWidget);
    taskbarLayout->setContentsMargins(0, 0, 0, 0);

    ui->ticketsStackedWidget->setMinimumWidth(px20 + columnWidth());
    QListView *list = ui->ticketsListView;
    list->verticalScrollBar()->setSingleStep(px35);
    list->verticalScrollBar()->setStyleSheet(QStringLiteral("background-color: transparent; "));
    list->setMinimumWidth(px10 + columnWidth());

    // The hint bubble and the control bar float over the list's first rows.
    HintWidget *hint = ui->hintWidget;
    hint->setParent(list->viewport());
    hint->setFixedWidth(columnWidth());
    hint->setCursor(Qt::ArrowCursor);

    QWidget *bar = ui->controlBarWidget;
    bar->setParent(list->viewport());
    bar->setFixedWidth(columnWidth());
    bar->setFixedHeight(bar->sizeHint().height() + px35);
    bar->setCursor(Qt::ArrowCursor);
    setControlBarRightMargin(ui, list->verticalScrollBar()->isVisible(),
                             list->verticalScrollBar()->width());
    // Until the list lays out its rows, the bubble heads the list and the
    // bar follows it.
    hint->move(0, 0);
    bar->move(0, hint->sizeHint().height());
}

void FormAppearance::styleFilters(Ui::MainForm *ui, QWidget *form)
{
    ui->keywordSearchLabel->setBackgroundColor(Qt::transparent);
    // The form description's word gives way to the indicator's arrows.
    ui->syncLabel->refreshIcon();

    ui->ticketFilter->setItems({formText("All"), formText("Open"), formText("Closed")});
    ui->assigneeFilter->setItems({formText("All assignees"), formText("Assigned to me")});
    const int iconHeight = QFontMetrics(ui->ticketFilter->font()).height();
    const qreal filterRatio = form->devicePixelRatioF();
    const struct
    {
        ComboBox *box;
        const char *icon;
    } filterIcons[] = {{ui->ticketFilter, ":/assets/images/tag.svg"},
                       {ui->assigneeFilter, ":/assets/images/user.svg"}};
    for (const auto &filter : filterIcons)
        filter.box->setIcon(PixmapUtils::svgIcon(QString::fromLatin1(filter.icon),
                                                 QSize(-1, iconHeight), false, filterRatio));
    ui->keywordLineEdit->setPlaceholderText(formText("Search tickets"));
    ui->keywordLineEdit->setStyleSheet(
        QStringLiteral("border-radius: %2px; padding-left: %1px; padding-right: %1px;")
            .arg(ui->keywordLineEdit->sizeHint().height() / 2)
            .arg(px3));

    ui->joinProject->setFixedSize(scaledPx(743), scaledPx(622));

    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Text, Qt::black);
    QApplication::setPalette(palette);
}

// The bar's row lines up with the task cards beneath it, which leave room
// for the list's scroll bar when it shows. Widgets take no negative margins:
// without a scroll bar the right margin is 0.
void FormAppearance::setControlBarRightMargin(Ui::MainForm *ui, bool scrollBarShown,
                                              int scrollBarWidth)
{
    QMargins margins = ui->controlBarWidget->contentsMargins();
    margins.setLeft(projectInset());
    margins.setRight(qMax(0, (scrollBarShown ? scrollBarWidth : 0) - projectInset()));
    ui->controlBarWidget->setContentsMargins(margins);
}

void FormAppearance::styleCommentsHeader(Ui::MainForm *ui, QWidget *form)
{
    const qreal ratio = form->devicePixelRatioF();
    const int iconSide = static_cast<int>(std::lround(scaledPx(32) * ratio));

    QFont glyphFont = ui->number->font();
    glyphFont.setFamily(QStringLiteral("Fontello"));
    const struct
    {
        ClickableLabel *button;
        ushort glyph;
        QSize size;
    } tagButtons[] = {
        {ui->editTags, editTagsGlyph, QSize(iconSide, iconSide)},
        {ui->addTag, addTagGlyph, QSize(px80, iconSide)},
    };
    for (const auto &tagButton : tagButtons) {
        tagButton.button->setFont(glyphFont);
        tagButton.button->setText(QString(QChar(tagButton.glyph)));
        tagButton.button->setTextColor(tagButtonColor);
        tagButton.button->setHoverTextColor(tagButtonColor);
        tagButton.button->setBackgroundColor(Qt::transparent);
        tagButton.button->setFixedSize(tagButton.size);
    }

    QFont boldFont = ui->number->font();
    boldFont.setWeight(boldWeight);
    ui->number->setFont(boldFont);
    ui->number->setAlignment(Qt::AlignCenter);
    ui->number->setMinimumWidth(px80);

    const QFontMetrics numberMetrics(ui->number->font());
    ui->commentsControlBarWidgetLayout->setSpacing(
        numberMetrics.horizontalAdvance(QLatin1Char(' ')));

    ui->ticketNameLabel->setFont(boldFont);
    ui->ticketNameLabel->setReadOnly(true);
    ui->ticketNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int namePadding
        = QFontMetrics(ui->ticketNameLabel->font()).horizontalAdvance(QStringLiteral("  ")) - 2;
    QString nameSheet = ui->ticketNameLabel->styleSheet();
    const QString zeroPadding = QStringLiteral("padding-left: 0px;");
    nameSheet.replace(nameSheet.indexOf(zeroPadding), zeroPadding.size(),
                      QStringLiteral("padding-left: %1px;").arg(namePadding));
    ui->ticketNameLabel->setStyleSheet(nameSheet);

    ui->priorityLabel->setAlignment(Qt::AlignCenter);
    ui->priorityLabel->setStyleSheet(
        QStringLiteral("padding-left: %1px; padding-right: %1px;").arg(0));
}

void FormAppearance::styleCommentsView(Ui::MainForm *ui)
{
    ui->commentsView->setMinimumWidth(px50 + columnWidth());
    ui->commentsView->setStyleSheet(
        QStringLiteral("background-color: transparent; font-size: %1px").arg(px16));

    QWidget *bar = ui->commentsControlBarWidget;
    bar->setMinimumHeight(roundHalfAway(commentsHeaderHeight() * baseFontPixelSize / 15.0));
    floatOverCommentsView(ui, bar, QSize(columnWidth(), commentsHeaderHeight()));

    QWidget *editor = ui->commentEditor;
    editor->setMinimumHeight(scaledPx(240));
    editor->setFixedWidth(columnWidth());
    floatOverCommentsView(ui, editor, editor->sizeHint());
}
