#include "comboboxiconmodel.h"

#include "widgets/uimetrics.h"

#include <QDebug>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>

ComboBoxIconModel::ComboBoxIconModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_iconSize(scaledPx(14))
{ }

void ComboBoxIconModel::setIcons(const QStringList &paths)
{
    beginResetModel();
    m_paths = paths;
    m_pictures.clear();
    endResetModel();
}

void ComboBoxIconModel::setIconSize(int size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    m_pictures.clear();
    if (!m_paths.isEmpty())
        emit dataChanged(index(0), index(m_paths.size() - 1), {Qt::DecorationRole});
}

int ComboBoxIconModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_paths.size();
}

QVariant ComboBoxIconModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_paths.size())
        return QVariant();
    switch (role) {
    case Qt::DecorationRole:
        return picture(index.row());
    case Qt::FontRole:
        return QFont();
    case Qt::DisplayRole:
        return QString();
    default:
        return QVariant();
    }
}

// Read at the device height, so that a vector picture is drawn sharp.
QPixmap ComboBoxIconModel::picture(int row) const
{
    const qreal ratio = qApp->devicePixelRatio();
    if (ratio != m_picturesRatio || m_pictures.size() != m_paths.size()) {
        m_pictures = QVector<QPixmap>(m_paths.size());
        m_picturesRatio = ratio;
    }
    QPixmap &picture = m_pictures[row];
    if (!picture.isNull())
        return picture;
    QImageReader reader(m_paths.at(row));
    const QSize natural = reader.size();
    const int height = int(m_iconSize * ratio);
    if (natural.isValid() && natural.height() > 0 && height > 0)
        reader.setScaledSize(QSize(qMax(1, natural.width() * height / natural.height()), height));
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning() << "ComboBoxIconModel: cannot read the picture" << m_paths.at(row)
                   << reader.errorString();
        return QPixmap();
    }
    picture = QPixmap::fromImage(
        image.height() == height ? image : image.scaledToHeight(height, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(ratio);
    return picture;
}
