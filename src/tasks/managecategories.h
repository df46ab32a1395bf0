#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CategoryDialog;
class CategoryDialogConfirm;
class CheckBoxLabel;
class ClickableLabel;
class ManageCategoriesModel;
class ManageCategoriesView;
class QHBoxLayout;
class QModelIndex;
class QPushButton;
class QVBoxLayout;

// The tag manager page: a bar (select all, delete checked, move checked,
// show suggested tags, add new) over the tag table. It sends nothing
// itself; its signals name tags by their position in the lists last given
// to setCategories(), and the owner turns them into requests.
class ManageCategories : public QWidget
{
    Q_OBJECT

public:
    explicit ManageCategories(QWidget *parent = nullptr);
    ~ManageCategories() override;

    // One weight per name. With ids (one per name) the edit dialog and the
    // delete confirmation follow their tags across new lists: a tag that
    // has gone meanwhile is left out instead of another one taking its place.
    void setCategories(const QStringList &names, const QList<int> &weights,
                       const QList<int> &ids = QList<int>());
    // Back to the project's own tags with nothing checked.
    void reset();

    bool isSuggestedMode() const { return m_suggestedMode; }

    struct Form
    {
        QVBoxLayout *verticalLayout = nullptr;
        QWidget *widget = nullptr;
        QHBoxLayout *horizontalLayout = nullptr;
        CheckBoxLabel *selected = nullptr;
        ClickableLabel *removeselected = nullptr;
        ClickableLabel *move = nullptr;
        CheckBoxLabel *suggested = nullptr;
        QPushButton *addnew = nullptr;
        ManageCategoriesView *tableView = nullptr;
    };
    const Form &form() const { return m_form; }

signals:
    void changeCategory(int idx, const QString &name, const QString &weight);
    void createCategory(const QString &name, const QString &weight);
    void deleteCategories(const QList<int> &idxCategories);
    void showSuggestedtags(int show);
    void moveSuggested(const QList<int> &idxCategories);

private:
    void setupUi();
    void setUpButton(ClickableLabel *button, ushort glyph, int side);
    void connectReactions();
    ManageCategoriesModel *model() const;
    void onSelectAll(bool check);
    void onCellChecked(bool anyChecked);
    void onTagsReset();
    void onSuggestedToggled(bool on);
    void openEditDialog(const QModelIndex &index);
    void openNewTagDialog();
    void openDeleteConfirmation();
    void moveChecked();
    // The current positions of tags known by id; gone ones are left out.
    QList<int> positionsOf(const QList<int> &ids) const;
    QList<int> checkedIds() const;

    Form m_form;
    bool m_suggestedMode = false;
    // One open dialog of each kind: a second click closes it.
    QPointer<CategoryDialog> m_editDialog;
    QPointer<CategoryDialog> m_newTagDialog;
    QPointer<CategoryDialogConfirm> m_deleteConfirmation;
};
