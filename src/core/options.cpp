#include "options.h"

#include <QDebug>

Options::Options(User *user, const QString &accessToken, QObject *parent)
    : QObject(parent)
    , m_accessToken(accessToken)
    , m_currentUser(user)
{
    Q_ASSERT(user);
}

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
