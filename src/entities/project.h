#pragma once

#include "entitybase.h"

#include <QPixmap>
#include <QSize>
#include <QString>

// One project of the current company: name, logo, list position and the
// count of its unread events. Filled from the service's project object or
// from its cached map; the logo falls back to the initials of the name.
class Project : public EntityBase
{
    Q_OBJECT

public:
    explicit Project(QObject *parent = nullptr);

    QString name() const { return m_name; }
    QString uid() const { return m_uid; }
    QString logoUrl() const { return m_logoUrl; }
    int position() const { return m_position; }
    bool isActive() const { return m_isActive; }
    bool isOwnerWatcher() const { return m_isOwnerWatcher; }
    int idChannel() const { return m_idChannel; }
    int eventsCount() const { return m_eventsCount; }
    // Stores the count; emits nothing.
    void setEventsCount(int count) { m_eventsCount = count; }
    // Null while no logo picture is held.
    QPixmap logoPixmap() const { return m_logo; }

    // The logo in a circle of size (95 % of it on a white disc with
    // whiteDisc), or the initials of the name on an orange disc while no
    // picture is held. Painted once per project picture, size and flag.
    QPixmap logo(const QSize &size, bool whiteDisc) const;

public slots:
    // Overwrites the service's fields (a missing or mistyped member gives
    // its default); the unread count stays. Loads the logo only while the
    // realtime socket is connected.
    void fromJson(const QJsonObject &object) override;
    // The logo picture stays.
    void clear() override;
    QVariant toVariant() const override;
    // Takes the cached fields without clearing first and puts the cached
    // logo into the shared pixmap cache.
    void fromVariant(const QVariant &variant) override;

private:
    void loadLogoWhenOnline();

    QString m_name;
    QString m_uid;
    QString m_logoUrl;
    int m_position = -1;
    bool m_isActive = false;
    bool m_isOwnerWatcher = false;
    int m_idChannel = -1;
    int m_eventsCount = 0;
    QPixmap m_logo;
};

// The factory of the hub's project collection.
EntityBase *newProject(QObject *parent);
