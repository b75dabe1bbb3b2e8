#pragma once

#include "Logbook.h"

#include <QCoreApplication>
#include <QList>

// The entries this PC keeps for the logbook because it could not take them yet (a team
// server out of reach, a logbook held too long by another program), for `nuvctl log` to list
// marked as not yet sent, so an operator sees the work even while the server is away.
class WaitingEntries
{
    Q_DECLARE_TR_FUNCTIONS(WaitingEntries)

public:
    // The waiting entries selection selects, newest first: they come after everything the
    // logbook holds, in the order of recording.
    static QList<LogEntry> of(const Logbook& logbook, const Logbook::Selection& selection);
    // What marks each of them: where they are kept.
    static QString mark(const Logbook& logbook);
};
