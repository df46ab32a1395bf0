#pragma once

#include <QJsonObject>
#include <QVariant>

// The roles of the signed-in user in the current company, from the start-up
// data: owner and developer ("coder").
class AuthItems
{
public:
    AuthItems() = default;

    // Resets, then reads "owner" and "coder" (JSON booleans only).
    void fromJson(const QJsonObject &object);
    // Nothing for an invalid variant; otherwise resets, then reads "isOwner"
    // and "isCoder".
    void fromVariantMap(const QVariant &variant);
    QVariant toVariantMap() const;

    bool isOwner() const { return m_isOwner; }
    bool isCoder() const { return m_isCoder; }

private:
    bool m_isOwner = false;
    bool m_isCoder = false;
};
