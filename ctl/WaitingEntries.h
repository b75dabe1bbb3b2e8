#pragma once

#include "Logbook.h"

#include <QCoreApplication>

class QTextStream;

// `nuvctl log`'s last lines: the entries this PC keeps for the logbook because it could not
// take them yet (a team server out of reach, a logbook held too long by another program),
// each marked as not yet sent, so an operator sees the work even while the server is away.
class WaitingEntries
{
    Q_DECLARE_TR_FUNCTIONS(WaitingEntries)

public:
    // Prints the waiting entries filter selects, one a line; how many it printed.
    static qsizetype print(QTextStream& out, const Logbook& logbook, const Logbook::Filter& filter);
};
