#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class ImageButtonBig;
class QElapsedTimer;
class QListWidget;
class QListWidgetItem;
class RestyleBudget;

// The rows of the gallery's list and the tiles in them. A tile is made by
// the owner's factory (in the list's viewport, hidden) and put in its row;
// tiles made ahead of their rows wait as spares, shown at their row's place
// once the row is there. Hiding a tile hides its row, so the list closes the
// gap. The tiles share one restyle budget.
class GalleryTileGrid
{
public:
    using TileFactory = std::function<ImageButtonBig *()>;

    GalleryTileGrid(QListWidget *list, TileFactory makeTile);

    // The size of a row (a tile and its gap); rows added later take it.
    void setCellSize(const QSize &size) { m_cellSize = size; }

    QList<ImageButtonBig *> tiles() const;
    ImageButtonBig *tileAt(int row) const;
    // How many rows have their tile.
    int placedCount() const { return m_tileItems.size(); }

    // Rows up to count, in one insertion.
    void addRows(int count);
    // Rows and tiles up to count.
    void createTiles(int count);
    bool hasSpareTiles(int needed) const { return m_spareTiles.size() >= needed; }
    // Makes spare tiles, at least one and then while the clock is within
    // budgetMs, until there are needed of them; whether there are.
    bool makeSpareTiles(int needed, const QElapsedTimer &clock, int budgetMs);
    // Puts the spares in the rows that have none, in row order.
    void placeSpareTiles();
    // Hides the spares shown for the rows of a fill that was given up.
    void hideSpareTiles();
    void setTileHidden(ImageButtonBig *tile, bool hidden);
    // Empties and hides the tiles from position on.
    void resetFrom(int position);
    // Puts a tile's check mark in its top-right corner for a tile of size.
    static void placeCheckLabel(ImageButtonBig *tile, const QSize &size);
    // Gives every tile and row the new sizes.
    void resizeTiles(const QSize &tile, const QSize &cell);
    // Drops the rows with their tiles (the spares stay, hidden).
    void clear();

    // Repaints the tiles on screen that show screenshot id. The rows on
    // screen are found once and kept until forgetShownRows (the list
    // scrolled or was resized).
    void repaintById(const QString &id);
    void forgetShownRows() { m_shownRows.clear(); }

private:
    ImageButtonBig *newTile();
    ImageButtonBig *showSpare(ImageButtonBig *tile, int row);
    void placeTile(QListWidgetItem *item, ImageButtonBig *tile);

    QListWidget *m_list;
    TileFactory m_makeTile;
    std::shared_ptr<RestyleBudget> m_restyleBudget;
    QSize m_cellSize;
    QHash<ImageButtonBig *, QListWidgetItem *> m_tileItems;
    QList<ImageButtonBig *> m_spareTiles;
    // The tiles of the rows on screen, found once (see repaintById).
    QList<ImageButtonBig *> m_shownRows;
};
