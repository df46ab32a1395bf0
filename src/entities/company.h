#pragma once

#include "entitybase.h"

#include <QString>

// A company of the signed-in user with the settings that drive tracking.
class Company : public EntityBase
{
    Q_OBJECT

public:
    explicit Company(QObject *parent = nullptr);

    int idUser() const { return m_idUser; }
    QString uid() const { return m_uid; }
    QString name() const { return m_name; }
    QString timezone() const { return m_timezone; }
    // Minutes.
    int timezoneOffset() const { return m_timezoneOffset; }
    // Seconds of tracked time between timer screenshots; 0 or less: none.
    int screensInterval() const { return m_screensInterval; }
    // Height in pixels to which timer screenshots are scaled.
    int screensQuality() const { return m_screensQuality; }
    bool isMy() const { return m_isMy; }

    // The height that a "screens_quality" value of the service stands for:
    // "fullhd" 1080, "hd" 720, "sd" 480, a whole number as it is; 720 else.
    static int screensQualityFromJson(const QJsonValue &value);

public slots:
    void fromJson(const QJsonObject &object) override;
    // Forgets the identity (id, idUser, uid, isMy); the name and the tracking
    // values stay.
    void clear() override;
    QVariant toVariant() const override;
    void fromVariant(const QVariant &variant) override;

private:
    int m_idUser = -1;
    QString m_uid;
    QString m_name;
    QString m_timezone;
    int m_timezoneOffset = 0;
    int m_screensInterval = 0;
    int m_screensQuality = 0;
    bool m_isMy = false;
};

// The factory of the hub's company collection.
EntityBase *newCompany(QObject *parent);
