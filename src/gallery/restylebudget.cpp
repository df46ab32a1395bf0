#include "gallery/restylebudget.h"

#include <QTimer>

bool RestyleBudget::mayTake()
{
    if (m_spentNs < 0) {
        m_spentNs = 0;
        QTimer::singleShot(0, this, [this] { m_spentNs = -1; });
        return true;
    }
    return m_spentNs < NsPerTurn;
}
