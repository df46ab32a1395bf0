#include "saveoutcomes.h"

#include "recording/continuosrecorder.h"

#include <QTest>

SaveOutcomes::SaveOutcomes(ContinuosRecorder *recorder)
{
    connect(recorder, &ContinuosRecorder::saveFinished, this,
            [this](ContinuosRecorder::SaveResult result) { m_outcomes << int(result); });
}

int SaveOutcomes::next(int timeoutMs)
{
    if (!QTest::qWaitFor([this] { return !m_outcomes.isEmpty(); }, timeoutMs))
        return -1;
    return m_outcomes.takeFirst();
}
