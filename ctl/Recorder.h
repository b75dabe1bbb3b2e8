#pragma once

#include "LogEntry.h"
#include "Logbook.h"

#include <QList>
#include <QMutex>

class QTextStream;
class SaidOnce;

// nuvctl's way into the logbook: entries recorded right after the work they tell of, and what
// became of the logbook said on standard error (a failure once per run, a damaged logbook
// set aside each time). The work itself never depends on it. Any thread may call it.
class Recorder
{
public:
    Recorder(const Logbook& logbook, SaidOnce& said, QTextStream& err);

    const Logbook& logbook() const { return m_logbook; }

    // Records entries in one call; false when they could not be recorded (already said).
    bool record(const QList<LogEntry>& entries) const;
    // Says what a status of the logbook asks to be said, if anything.
    void tell(const Logbook::Status& status) const;

private:
    const Logbook& m_logbook;
    SaidOnce& m_said;
    QTextStream& m_err;
    // The stations of a fleet record on their own threads; what is said goes out whole.
    mutable QMutex m_errLock;
};
