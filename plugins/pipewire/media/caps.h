#pragma once

#include <QMetaType>
#include <QObject>
#include <QVariantMap>

class QDataStream;
class QDebug;
class CapsPrivate;

// Generic description of a media stream: a mime type plus named values kept
// as dynamic properties. Copies carry the mime type and the named values only.
class Caps : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QString mimeType READ mimeType WRITE setMimeType RESET resetMimeType NOTIFY mimeTypeChanged)

public:
    enum CapsType { CapsUnknown = -1, CapsAudio, CapsVideo, CapsSubtitle };
    Q_ENUM(CapsType)

    explicit Caps(const QString &mimeType = {}, QObject *parent = nullptr);
    Caps(const Caps &other);
    ~Caps() override;

    static Caps *create(const QString &mimeType);
    static Caps *create(const Caps &caps);
    static Caps fromMap(const QVariantMap &map);

    Caps &operator=(const Caps &other);
    bool operator==(const Caps &other) const;
    bool operator!=(const Caps &other) const;
    explicit operator bool() const;

    virtual QString mimeType() const;
    QVariant toVariant() const;
    QVariantMap toMap() const;
    Caps &update(const Caps &other);
    bool contains(const QString &property) const;
    bool isCompatible(const Caps &other) const;

signals:
    void mimeTypeChanged(const QString &mimeType);

public slots:
    virtual void setMimeType(const QString &mimeType);
    virtual void resetMimeType();
    void clear();

private:
    CapsPrivate *d;
};

QDataStream &operator<<(QDataStream &ostream, const Caps &caps);
QDataStream &operator>>(QDataStream &istream, Caps &caps);
QDebug operator<<(QDebug debug, const Caps &caps);

Q_DECLARE_METATYPE(Caps)
