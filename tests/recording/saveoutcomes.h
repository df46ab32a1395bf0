#pragma once

#include <QList>
#include <QObject>

class ContinuosRecorder;

// The save outcomes of a continuous recorder, collected on this thread. The
// recorder lives in a thread of its own: a QSignalSpy on it counts there,
// maybe before a wait of the test began, and that wait would miss it.
class SaveOutcomes : public QObject
{
public:
    explicit SaveOutcomes(ContinuosRecorder *recorder);
    // Waits for the next outcome (a ContinuosRecorder::SaveResult); -1 when
    // none came within timeoutMs.
    int next(int timeoutMs = 30000);

private:
    QList<int> m_outcomes;
};
