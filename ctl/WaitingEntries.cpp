#include "WaitingEntries.h"

#include <algorithm>
#include <limits>

QList<LogEntry> WaitingEntries::of(const Logbook& logbook, const Logbook::Selection& selection)
{
    const LogbookSpool spool = logbook.spool();
    if (spool.waiting() <= 0)
        return {};
    // Read without sending: the one batch is handed back as not taken, so it stays.
    QList<LogEntry> waiting;
    spool.replay(
        [&](const QList<LogEntry>& batch) {
            waiting = batch;
            return false;
        },
        std::numeric_limits<int>::max());
    QList<LogEntry> selected;
    for (LogEntry& e : waiting) {
        if (selection.sinceMs && e.timeMs < *selection.sinceMs)
            continue;
        if (selection.untilMs && e.timeMs >= *selection.untilMs)
            continue;
        if (!selection.stations.isEmpty() && !selection.stations.contains(e.station) &&
            !selection.stations.contains(e.port))
            continue;
        if (!selection.operations.isEmpty() && !selection.operations.contains(e.operation))
            continue;
        selected << std::move(e);
    }
    std::reverse(selected.begin(), selected.end());
    return selected;
}

QString WaitingEntries::mark(const Logbook& logbook)
{
    return tr("NOT YET SENT to the logbook (kept on this PC in %1)").arg(logbook.spool().path());
}
