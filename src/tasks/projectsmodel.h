#pragma once

#include "tasks/listroles.h"

#include <QAbstractListModel>
#include <QPixmap>

class EntityCollection;
class Project;

// The project collection (row 0 its "All" entry) as a list for the projects
// pane. While hidden projects are folded, the hidden project with the
// smallest position stands for all of them as the "+N" row; the proxy
// filters the other hidden ones out.
class ProjectsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        ProjectRole = ListRoles::EntityRole,
        CursorShapeRole = ListRoles::CursorShapeRole,
        UnreadCountRole = Qt::UserRole + 2,
        HiddenRole = Qt::UserRole + 3,
    };

    // projects: not owned; its signals drive the model's.
    explicit ProjectsModel(EntityCollection *projects, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Projects of the collection that the user has hidden.
    int hiddenCount() const;
    bool allShown() const;
    bool isHiddenProjectsRow(const QModelIndex &index) const;
    void setShowHidden(bool show);

public slots:
    // Paints the "+N" picture for the current hidden count.
    void updateHiddenCountPixmap();

private:
    void connectCollection();
    Project *projectAt(int row) const;
    bool isHidden(const Project *project) const;
    QVariant hiddenRowData(int role) const;
    QVariant projectRowData(const Project *project, int row, int role) const;
    const QPixmap &allProjectsPixmap() const;

    EntityCollection *m_projects;
    bool m_showHidden = false;
    QPixmap m_hiddenCountPixmap;
    mutable QPixmap m_allProjectsPixmap;
};
