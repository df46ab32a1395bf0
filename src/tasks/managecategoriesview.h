#pragma once

#include <QList>
#include <QStringList>
#include <QTableView>

class ManageCategoriesDelegate;
class ManageCategoriesModel;

// The tag table of the tag manager: two columns of tag cells with check
// boxes, on a white rounded frame. It owns its model and painter.
class ManageCategoriesView : public QTableView
{
    Q_OBJECT

public:
    explicit ManageCategoriesView(QWidget *parent = nullptr);

    // One weight (and, when given, one id) per name.
    void setCategories(const QStringList &names, const QList<int> &weights,
                       const QList<int> &ids = QList<int>());

    ManageCategoriesModel *categoriesModel() const { return m_model; }
    ManageCategoriesDelegate *categoriesDelegate() const { return m_delegate; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    ManageCategoriesModel *m_model;
    ManageCategoriesDelegate *m_delegate;
};
