#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <QStringList>
#include <QVector>

// One row per picture file, shown as the row's decoration at the icon
// height (logical pixels) and the application's device pixel ratio, with an
// empty text. Each picture is read once per size.
class ComboBoxIconModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ComboBoxIconModel(QObject *parent = nullptr);

    void setIcons(const QStringList &paths);
    QStringList icons() const { return m_paths; }
    void setIconSize(int size);
    int iconSize() const { return m_iconSize; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QPixmap picture(int row) const;

    QStringList m_paths;
    int m_iconSize;
    mutable QVector<QPixmap> m_pictures;
    mutable qreal m_picturesRatio = 0;
};
