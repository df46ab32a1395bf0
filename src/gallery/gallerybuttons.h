#pragma once

#include "widgets/clickablelabel.h"

#include <QColor>
#include <QLabel>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class RestyleBudget;
class ThumbnailNotifier;

// Colours of the gallery's marks.
namespace GalleryColors {
inline QColor accent()
{
    return QColor(56, 106, 179);
}
inline QColor markBackground()
{
    return QColor(80, 80, 80, 127);
}
inline QColor closeGlyph()
{
    return QColor(30, 30, 30);
}
} // namespace GalleryColors

// One thumbnail of the capture window's strip of recent screenshots, with a
// close mark shown while the pointer is over it (the owner places the mark).
class ImageButton : public ClickableLabel
{
    Q_OBJECT

public:
    explicit ImageButton(QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    ClickableLabel *closeLabel() const { return m_closeLabel; }

signals:
    void buttonClose();
    // The first mouse move after a press on the button.
    void dragAndDrop();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ClickableLabel *m_closeLabel;
    int m_mode = 3;
    bool m_dragArmed = false;
};

// The strip's button that opens the gallery.
class GalleryButton : public ClickableLabel
{
    Q_OBJECT

public:
    explicit GalleryButton(QWidget *parent = nullptr);
};

// One cell of the gallery's grid: the thumbnail of a screenshot (type 0) or
// a recording (type 1), or an empty cell (type 3), with rounded corners, a
// zoom and accent frame on hover and a check mark for selecting. The picture
// comes from the thumbnail cache when the cell paints; until it is rendered
// the cell shows its dark placeholder and repaints when the cache reports it.
class ImageButtonBig : public QLabel
{
    Q_OBJECT

public:
    enum Type { Screenshot = 0, Video = 1, Empty = 3 };

    explicit ImageButtonBig(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ImageButtonBig() override;

    void setPicture(const QPixmap &pixmap);
    void setType(int type);
    int type() const { return m_type; }
    void setId(const QString &id);
    QString id() const { return m_id; }
    void setPath(const QString &path);
    QString path() const { return m_path; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // Whether it shows its thumbnail (not the placeholder).
    bool hasPicture() const;
    void reset();
    void markShown();
    void clearHover();

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    int cornerRadius() const { return m_cornerRadius; }
    // The check mark, made on first use (hover, selection or this call).
    ClickableLabel *checkLabel();
    bool hasCheckLabel() const { return m_checkLabel != nullptr; }
    // Where the mark sits, also for a mark made later.
    void moveCheckLabel(const QPoint &topLeft);
    static QSize checkLabelSize();
    // Shared by the tiles of one grid; a tile without one takes every
    // picture at once.
    void setRestyleBudget(std::shared_ptr<RestyleBudget> budget)
    {
        m_restyleBudget = std::move(budget);
    }
    // The style sheet for a null picture ("dark gray") or a shown one.
    QString styleFor(bool hasPicture) const;

signals:
    void buttonClose();
    void dragAndDrop();
    void selected(bool selected);
    void clicked();
    void pressed();
    void cancelled();
    void hover(bool ishover);
    void hideButton(bool isHidden);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    const QPixmap &styledBackground();
    const QPixmap &fittedPicture(const QPixmap &shown);
    const QRegion &frameRegion();
    void dropPicture();
    void onHover(bool hovered);
    void toggleCheck();
    void showCheckState();
    void requestPicture();
    void waitForThumbnail(const QString &key);
    void paintFailedMark(QPainter *painter) const;
    const QString &thumbKey();
    void forgetThumbKey() { m_thumbKey.reset(); }

    ClickableLabel *m_checkLabel = nullptr;
    QPoint m_checkPosition;
    std::shared_ptr<RestyleBudget> m_restyleBudget;
    // Where the tile waits for its thumbnail, once it waited.
    QPointer<ThumbnailNotifier> m_notifier;
    int m_index = -1;
    int m_type = Empty;
    bool m_dragArmed = false;
    bool m_selected = false;
    bool m_pressed = false;
    bool m_hovered = false;
    int m_cornerRadius;
    QRect m_zoomRect;
    QPainterPath m_framePath;
    QPen m_framePen;
    QString m_id;
    QString m_path;
    // The background the style sheet paints, shared by the tiles styled
    // alike; made again after a restyle, a resize or a move to a new parent.
    QPixmap m_background;
    bool m_backgroundValid = false;
    // Whether m_background is all transparent.
    bool m_backgroundBlank = false;
    // The picture shown scaled to the tile's size, made once for the
    // picture, size and pixel ratio it was made from where the picture has
    // another size; else the picture itself.
    QPixmap m_fitted;
    qint64 m_fittedSource = 0;
    QSize m_fittedSize;
    // The pixels inside the rounded frame as its clip without render hints
    // lets them through, found once per size: a plain paint clips the
    // picture to these rectangles, which costs a blit, where the frame's
    // path is made into spans at each paint and a picture with its corners
    // cut held a second copy of each thumbnail.
    QRegion m_frameRegion;
    bool m_frameRegionValid = false;
    // The thumbnail cache's key for the tile's picture at its size.
    std::optional<QString> m_thumbKey;
};
