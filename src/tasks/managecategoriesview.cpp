#include "managecategoriesview.h"

#include "tasks/managecategoriesdelegate.h"
#include "tasks/managecategoriesmodel.h"
#include "widgets/uimetrics.h"

#include <QHeaderView>
#include <QMouseEvent>

ManageCategoriesView::ManageCategoriesView(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new ManageCategoriesModel(this);
    setModel(m_model);
    m_delegate = new ManageCategoriesDelegate(this);
    setItemDelegate(m_delegate);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setStretchLastSection(false);
    resizeColumnsToContents();
    resizeRowsToContents();
    setAutoScroll(false);
    setStyleSheet(QStringLiteral("\n        QTableView {\n        color: black;\n"
                                 "        background: transparent;\n        }\n"
                                 "        QAbstractScrollArea {\n"
                                 "        border-radius: %1px;\n        padding: 1px;\n"
                                 "        padding-top: %2px;\n        padding-bottom: %2px;\n"
                                 "        border: 1px solid #dddddd;\n"
                                 "        background-color: white;\n        }\n        ")
                      .arg(px3)
                      .arg(px20));
}

void ManageCategoriesView::setCategories(const QStringList &names, const QList<int> &weights,
                                         const QList<int> &ids)
{
    QList<ManageCategoriesModel::Tag> tags;
    tags.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        // A missing weight shows as no weight rather than reading past the list.
        const QString weight = i < weights.size() ? QString::number(weights.at(i)) : QString();
        tags << ManageCategoriesModel::Tag(names.at(i), weight);
    }
    m_model->setCategories(tags, ids);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setStretchLastSection(false);
    resizeColumnsToContents();
    resizeRowsToContents();
}

void ManageCategoriesView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex under = indexAt(event->pos());
    if (under.isValid() && m_model->flags(under) == Qt::NoItemFlags) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    QTableView::mouseMoveEvent(event);
    const bool pointing = under.isValid() && under.row() != currentIndex().row()
        && m_model->flags(under) != Qt::NoItemFlags;
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
