#include "deferredicon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

// The picture's recipe and, once used, the icon made from it.
struct DeferredPicture
{
    std::function<QPixmap()> make;
    QIcon icon;
    bool made = false;

    const QIcon &get()
    {
        if (!made) {
            icon = QIcon(make());
            made = true;
            make = nullptr;
        }
        return icon;
    }
};

class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::shared_ptr<DeferredPicture> picture)
        : m_picture(std::move(picture))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_picture->get().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_picture->get().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_picture->get().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return m_picture->get().availableSizes(mode, state);
    }
    QIconEngine *clone() const override { return new DeferredIconEngine(m_picture); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }

private:
    std::shared_ptr<DeferredPicture> m_picture;
};

} // namespace

QIcon deferredIcon(std::function<QPixmap()> make)
{
    auto picture = std::make_shared<DeferredPicture>();
    picture->make = std::move(make);
    return QIcon(new DeferredIconEngine(std::move(picture)));
}
