#pragma once

#include <QJsonObject>
#include <QObject>
#include <QVariant>

class QPixmap;

// An entity of the service (company, project, task, comment, timer ...),
// filled from the service's JSON object or from its own cached form.
class EntityBase : public QObject
{
    Q_OBJECT

public:
    explicit EntityBase(QObject *parent = nullptr);

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }

    // Loads the picture at url into *target: at once when it is cached,
    // otherwise when its download completes (then dataUpdated follows). An
    // empty or non-web (http, https) address clears *target and emits
    // dataUpdated at once. Returns whether dataUpdated was emitted.
    bool setPixmap(const QString &url, QPixmap *target);

public slots:
    virtual void fromJson(const QJsonObject &object) = 0;
    virtual void clear() = 0;
    virtual QVariant toVariant() const = 0;
    virtual void fromVariant(const QVariant &variant) = 0;

signals:
    // A field changed after loading (typically a picture arrived).
    void dataUpdated();

protected:
    int m_id = -1;
};
