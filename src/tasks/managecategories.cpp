#include "managecategories.h"

#include "core/globals.h"
#include "tasks/managecategoriesdelegate.h"
#include "tasks/managecategoriesmodel.h"
#include "tasks/managecategoriesview.h"
#include "widgets/categorydialog.h"
#include "widgets/categorydialogconfirm.h"
#include "widgets/checkboxlabel.h"
#include "widgets/clickablelabel.h"
#include "widgets/fontello.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QWidget *dialogParent(QWidget *fallback)
{
    if (QWidget *window = Globals::instance().mainWindow())
        return window;
    return fallback->window();
}

// Closes the open dialog of a kind and reports true, or reports false.
template<typename Dialog> bool closeOpen(QPointer<Dialog> &dialog)
{
    if (!dialog)
        return false;
    dialog->close();
    return true;
}

} // namespace

ManageCategories::ManageCategories(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setFixedWidth(columnWidth());
    const int side = commentsBarHeight() * 64 / 40;
    setUpButton(m_form.removeselected, Fontello::glyph(Fontello::RemoveSelected).unicode(), side);
    setUpButton(m_form.move, Fontello::glyph(Fontello::MoveSelected).unicode(), side);
    m_form.suggested->setText(tr("Show suggested tags"));
    m_form.selected->setFixedSize(side, side);
    m_form.selected->setCornerRadius(side / 2);
    connectReactions();
    m_form.addnew->setStyleSheet(
        QStringLiteral("QPushButton:!enabled{background:transparent; color: transparent;}"));
}

ManageCategories::~ManageCategories() = default;

void ManageCategories::setupUi()
{
    setObjectName(QStringLiteral("ManageCategories"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
    m_form.verticalLayout = new QVBoxLayout(this);
    m_form.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_form.widget = new QWidget(this);
    m_form.widget->setObjectName(QStringLiteral("widget"));
    m_form.widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_form.horizontalLayout = new QHBoxLayout(m_form.widget);
    m_form.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    m_form.selected = new CheckBoxLabel(m_form.widget);
    m_form.selected->setObjectName(QStringLiteral("selected"));
    m_form.selected->setFrameShape(QFrame::StyledPanel);
    m_form.selected->setFrameShadow(QFrame::Raised);
    m_form.removeselected = new ClickableLabel(m_form.widget);
    m_form.removeselected->setObjectName(QStringLiteral("removeselected"));
    m_form.removeselected->setText(QStringLiteral("x"));
    m_form.move = new ClickableLabel(m_form.widget);
    m_form.move->setObjectName(QStringLiteral("move"));
    m_form.move->setText(QStringLiteral("m"));
    m_form.suggested = new CheckBoxLabel(m_form.widget);
    m_form.suggested->setObjectName(QStringLiteral("suggested"));
    m_form.suggested->setFrameShape(QFrame::StyledPanel);
    m_form.suggested->setFrameShadow(QFrame::Raised);
    m_form.addnew = new QPushButton(tr("Add new"), m_form.widget);
    m_form.addnew->setObjectName(QStringLiteral("addnew"));

    m_form.horizontalLayout->addWidget(m_form.selected);
    m_form.horizontalLayout->addWidget(m_form.removeselected);
    m_form.horizontalLayout->addWidget(m_form.move);
    m_form.horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_form.horizontalLayout->addWidget(m_form.suggested);
    m_form.horizontalLayout->addItem(
        new QSpacerItem(60, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_form.horizontalLayout->addWidget(m_form.addnew);

    m_form.tableView = new ManageCategoriesView(this);
    m_form.tableView->setObjectName(QStringLiteral("tableView"));
    m_form.tableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_form.tableView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    m_form.verticalLayout->addWidget(m_form.widget);
    m_form.verticalLayout->addWidget(m_form.tableView);
    m_form.verticalLayout->addItem(
        new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void ManageCategories::setUpButton(ClickableLabel *button, ushort glyph, int side)
{
    button->setFixedSize(side, side);
    button->setBackgroundColor(Qt::transparent);
    QFont font = button->font();
    font.setFamily(QStringLiteral("Fontello"));
    button->setFont(font);
    button->setText(QString(QChar(glyph)));
    button->setDisabledTextColor(Qt::transparent);
    button->setRadius(side / 2);
    button->setEnabled(false);
}

ManageCategoriesModel *ManageCategories::model() const
{
    return m_form.tableView->categoriesModel();
}

void ManageCategories::connectReactions()
{
    connect(m_form.selected, &CheckBoxLabel::checked, this, &ManageCategories::onSelectAll);
    connect(model(), &ManageCategoriesModel::checked, this, &ManageCategories::onCellChecked);
    connect(model(), &QAbstractItemModel::modelReset, this, &ManageCategories::onTagsReset);
    connect(m_form.tableView->categoriesDelegate(), &ManageCategoriesDelegate::selectedIndex, this,
            &ManageCategories::openEditDialog);
    connect(m_form.addnew, &QPushButton::clicked, this, &ManageCategories::openNewTagDialog);
    connect(m_form.removeselected, &ClickableLabel::clicked, this,
            &ManageCategories::openDeleteConfirmation);
    connect(m_form.suggested, &CheckBoxLabel::checked, this, &ManageCategories::onSuggestedToggled);
    connect(m_form.move, &ClickableLabel::clicked, this, &ManageCategories::moveChecked);
}

void ManageCategories::setCategories(const QStringList &names, const QList<int> &weights,
                                     const QList<int> &ids)
{
    m_form.tableView->setCategories(names, weights, ids);
}

void ManageCategories::reset()
{
    m_suggestedMode = false;
    m_form.selected->show();
    m_form.suggested->setChecked(false);
    m_form.selected->setChecked(false);
    m_form.addnew->setEnabled(true);
    m_form.move->setEnabled(false);
    m_form.removeselected->setEnabled(false);
    emit showSuggestedtags(0);
}

void ManageCategories::onSelectAll(bool check)
{
    m_form.removeselected->setEnabled(check);
    if (m_form.suggested->isChecked())
        m_form.move->setEnabled(check);
    model()->checkAll(check);
}

void ManageCategories::onCellChecked(bool anyChecked)
{
    m_form.removeselected->setEnabled(anyChecked);
    if (m_form.suggested->isChecked())
        m_form.move->setEnabled(anyChecked);
}

void ManageCategories::onTagsReset()
{
    m_form.removeselected->setEnabled(false);
    m_form.move->setEnabled(false);
    if (model()->rowCount() == 0) {
        m_form.selected->hide();
        if (m_form.suggested->isChecked())
            m_form.addnew->setEnabled(false);
    } else if (m_form.selected->isHidden()) {
        m_form.selected->show();
        if (!m_form.suggested->isChecked())
            m_form.addnew->setEnabled(true);
    }
}

void ManageCategories::onSuggestedToggled(bool on)
{
    m_suggestedMode = on;
    m_form.selected->setChecked(false);
    m_form.addnew->setEnabled(!on);
    emit showSuggestedtags(on ? 1 : 0);
}

QList<int> ManageCategories::positionsOf(const QList<int> &ids) const
{
    QList<int> positions;
    for (int id : ids) {
        const int position = model()->positionOfId(id);
        if (position < 0)
            qInfo().noquote() << "ManageCategories: tag" << id << "is no longer listed, left out";
        else
            positions << position;
    }
    return positions;
}

QList<int> ManageCategories::checkedIds() const
{
    QList<int> ids;
    const QList<QModelIndex> checked = model()->checkedIndexes();
    for (const QModelIndex &index : checked)
        ids << index.data(ManageCategoriesModel::TagIdRole).toInt();
    return ids;
}

void ManageCategories::openEditDialog(const QModelIndex &index)
{
    if (closeOpen(m_editDialog))
        return;
    const int id = index.data(ManageCategoriesModel::TagIdRole).toInt();
    m_editDialog = new CategoryDialog(dialogParent(this));
    m_editDialog->setValues(index.data(Qt::DisplayRole).toString(),
                            index.data(ManageCategoriesModel::TagWeightRole).toString());
    CategoryDialog *dialog = m_editDialog;
    connect(dialog, &CategoryDialog::changed, this,
            [this, dialog, id](const QString &name, const QString &weight) {
                const QList<int> positions = positionsOf({id});
                if (!positions.isEmpty())
                    emit changeCategory(positions.first(), name, weight);
                dialog->deleteLater();
            });
    dialog->show();
}

void ManageCategories::openNewTagDialog()
{
    if (closeOpen(m_newTagDialog))
        return;
    m_newTagDialog = new CategoryDialog(dialogParent(this));
    m_newTagDialog->setWeight(QStringLiteral("0"));
    CategoryDialog *dialog = m_newTagDialog;
    connect(dialog, &CategoryDialog::changed, this,
            [this, dialog](const QString &name, const QString &weight) {
                emit createCategory(name, weight);
                dialog->deleteLater();
            });
    dialog->show();
}

void ManageCategories::openDeleteConfirmation()
{
    if (closeOpen(m_deleteConfirmation))
        return;
    const QList<int> ids = checkedIds();
    m_deleteConfirmation = new CategoryDialogConfirm(ids.size(), dialogParent(this));
    CategoryDialogConfirm *dialog = m_deleteConfirmation;
    connect(dialog, &CategoryDialogConfirm::accepted, this, [this, dialog, ids] {
        const QList<int> positions = positionsOf(ids);
        if (!positions.isEmpty())
            emit deleteCategories(positions);
        dialog->deleteLater();
    });
    dialog->show();
}

void ManageCategories::moveChecked()
{
    QList<int> positions;
    const QList<QModelIndex> checked = model()->checkedIndexes();
    for (const QModelIndex &index : checked)
        positions << index.data(ManageCategoriesModel::TagIndexRole).toInt();
    if (!positions.isEmpty())
        emit moveSuggested(positions);
}
