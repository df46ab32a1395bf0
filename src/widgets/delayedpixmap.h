#pragma once

#include <QObject>
#include <QPixmap>

// Holds one pixmap that its owner may replace later; readers take the
// current one whenever they need it. Null until the first setPixmap().
class DelayedPixmap : public QObject
{
    Q_OBJECT

public:
    explicit DelayedPixmap(QObject *parent = nullptr);

    QPixmap pixmap() const { return m_pixmap; }

public slots:
    void setPixmap(const QPixmap &pixmap);

private:
    QPixmap m_pixmap;
};
