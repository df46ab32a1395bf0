#include "gallery/gallerytilegrid.h"

#include "gallery/gallerybuttons.h"
#include "gallery/restylebudget.h"
#include "widgets/uimetrics.h"

#include <QElapsedTimer>
#include <QListWidget>

GalleryTileGrid::GalleryTileGrid(QListWidget *list, TileFactory makeTile)
    : m_list(list)
    , m_makeTile(std::move(makeTile))
    , m_restyleBudget(std::make_shared<RestyleBudget>())
{ }

ImageButtonBig *GalleryTileGrid::newTile()
{
    ImageButtonBig *tile = m_makeTile();
    tile->setRestyleBudget(m_restyleBudget);
    return tile;
}

QList<ImageButtonBig *> GalleryTileGrid::tiles() const
{
    QList<ImageButtonBig *> all;
    for (int row = 0; row < m_list->count(); ++row) {
        if (ImageButtonBig *tile = tileAt(row))
            all.append(tile);
    }
    return all;
}

ImageButtonBig *GalleryTileGrid::tileAt(int row) const
{
    return qobject_cast<ImageButtonBig *>(m_list->itemWidget(m_list->item(row)));
}

void GalleryTileGrid::addRows(int count)
{
    const int rows = m_list->count();
    if (rows >= count)
        return;
    // The rows go in as one insertion, not one per tile: the list lays its
    // rows out again on each. They take their size from the grid (the row
    // delegate) until their tile is placed: a size set on each row now
    // would have the list lay all its rows out, and paint them, once more.
    m_list->model()->insertRows(rows, count - rows);
}

void GalleryTileGrid::createTiles(int count)
{
    addRows(count);
    // Tiles are made in row order; a fill in steps may leave the last rows
    // without one for a while.
    for (int row = m_tileItems.size(); row < count; ++row)
        placeTile(m_list->item(row), m_spareTiles.isEmpty() ? newTile() : m_spareTiles.takeFirst());
}

bool GalleryTileGrid::makeSpareTiles(int needed, const QElapsedTimer &clock, int budgetMs)
{
    if (m_spareTiles.size() >= needed)
        return true;
    do
        m_spareTiles.append(showSpare(newTile(), m_tileItems.size() + m_spareTiles.size()));
    while (m_spareTiles.size() < needed && !clock.hasExpired(budgetMs));
    return m_spareTiles.size() >= needed;
}

ImageButtonBig *GalleryTileGrid::showSpare(ImageButtonBig *tile, int row)
{
    // Showing a tile in a shown window looks for the widget under the
    // pointer among all the tiles: a spare is shown as it is made, at the
    // place of the row it will take, so that taking the rows costs little.
    // A row not there yet keeps its tile hidden until then.
    QListWidgetItem *item = m_list->item(row);
    if (!item || !m_list->isVisible())
        return tile;
    tile->move(m_list->visualItemRect(item).topLeft());
    tile->show();
    return tile;
}

void GalleryTileGrid::placeSpareTiles()
{
    while (!m_spareTiles.isEmpty() && m_tileItems.size() < m_list->count())
        placeTile(m_list->item(m_tileItems.size()), m_spareTiles.takeFirst());
}

void GalleryTileGrid::placeTile(QListWidgetItem *item, ImageButtonBig *tile)
{
    item->setSizeHint(m_cellSize);
    m_list->setItemWidget(item, tile);
    m_tileItems.insert(tile, item);
    m_shownRows.clear();
    tile->show();
}

void GalleryTileGrid::setTileHidden(ImageButtonBig *tile, bool hidden)
{
    // The list lays all its rows out again after every change of a row's
    // hidden state, also one to the state it has.
    QListWidgetItem *item = m_tileItems.value(tile);
    if (item && item->isHidden() != hidden)
        item->setHidden(hidden);
    tile->setHidden(hidden);
    if (!hidden)
        tile->update();
}

void GalleryTileGrid::resetFrom(int position)
{
    const QList<ImageButtonBig *> all = tiles();
    for (int i = all.size() - 1; i >= position; --i) {
        if (!all[i]->isHidden())
            all[i]->reset();
        setTileHidden(all[i], true);
    }
}

void GalleryTileGrid::resizeTiles(const QSize &tile, const QSize &cell)
{
    m_cellSize = cell;
    m_list->setUniformItemSizes(false);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (auto *button = qobject_cast<ImageButtonBig *>(m_list->itemWidget(item))) {
            button->setFixedSize(tile);
            placeCheckLabel(button, tile);
            button->update();
        }
        item->setSizeHint(cell);
    }
    m_list->setUniformItemSizes(true);
}

void GalleryTileGrid::placeCheckLabel(ImageButtonBig *tile, const QSize &size)
{
    const int inset = scaledPx(7);
    tile->moveCheckLabel(
        QPoint(size.width() - inset - ImageButtonBig::checkLabelSize().width(), inset));
}

void GalleryTileGrid::clear()
{
    m_shownRows.clear();
    m_tileItems.clear();
    m_list->clear();
    hideSpareTiles();
}

void GalleryTileGrid::hideSpareTiles()
{
    for (ImageButtonBig *tile : qAsConst(m_spareTiles))
        tile->hide();
}

void GalleryTileGrid::repaintById(const QString &id)
{
    if (m_shownRows.isEmpty()) {
        // A row is hidden with its tile and holds it inside its cell, so the
        // rows on screen are those whose shown tile reaches into the
        // viewport: asking the list for each row's place cost a millisecond
        // for each scroll position, looking each row's tile up in the list
        // for each thumbnail more than the repaint.
        const QRect area = m_list->viewport()->contentsRect();
        for (auto it = m_tileItems.cbegin(); it != m_tileItems.cend(); ++it) {
            ImageButtonBig *tile = it.key();
            if (!tile->isHidden() && !it.value()->isHidden() && tile->geometry().intersects(area))
                m_shownRows.append(tile);
        }
    }
    for (ImageButtonBig *tile : qAsConst(m_shownRows)) {
        if (tile->isVisible() && tile->id() == id)
            tile->update();
    }
}
