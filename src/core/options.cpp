#include "options.h"

#include "entities/user.h"

#include <QDebug>

Options::Options(const QString &accessToken, QObject *parent)
    : QObject(parent)
    , m_accessToken(accessToken)
    , m_currentUser(new User(this))
{ }

void Options::setTimezoneOffset(int minutes)
{
    m_timezoneOffset = minutes;
    m_timezoneOffsetSeconds = minutes * 60;
}

void Options::setCompanyUpdated(quint64 stamp)
{
    if (stamp <= m_companyUpdated)
        return;
    qInfo().noquote() << "Options::setCompanyUpdated = " << m_companyUpdated << "=>" << stamp;
    m_companyUpdated = stamp;
    emit companyHasToBeUpdated();
}
