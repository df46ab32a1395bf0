#pragma once

#include <QSortFilterProxyModel>

class ProjectsModel;

// The projects pane's order: visible projects by position ("All" first),
// then the "+N" row, or, while all are shown, the hidden projects in
// collection order. Folded hidden projects are filtered out. Sorted once at
// construction; the dynamic sort filter re-sorts on data changes only.
class ProjectsModelProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // model: not owned; becomes the source model.
    explicit ProjectsModelProxy(ProjectsModel *model, QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    ProjectsModel *m_model;
};
