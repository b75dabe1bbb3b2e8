#include "WaitingEntries.h"

#include <QTextStream>
#include <limits>

qsizetype WaitingEntries::print(QTextStream& out, const Logbook& logbook,
                                const Logbook::Filter& filter)
{
    const LogbookSpool spool = logbook.spool();
    if (spool.waiting() <= 0)
        return 0;
    // Read without sending: the one batch is handed back as not taken, so it stays.
    QList<LogEntry> waiting;
    spool.replay(
        [&](const QList<LogEntry>& batch) {
            waiting = batch;
            return false;
        },
        std::numeric_limits<int>::max());
    qsizetype printed = 0;
    const QString mark =
        tr("NOT YET SENT to the logbook (kept on this PC in %1)").arg(spool.path());
    for (const LogEntry& e : waiting) {
        if (filter.sinceMs && e.timeMs < *filter.sinceMs)
            continue;
        if (!filter.stations.isEmpty() && !filter.stations.contains(e.station) &&
            !filter.stations.contains(e.port))
            continue;
        const QString& name = !e.station.isEmpty() ? e.station
                              : !e.port.isEmpty()  ? e.port
                                                   : e.file;
        out << e.timeText() << '\t' << name << '\t' << e.operation << '\t' << e.outcome << '\t'
            << e.frontEnd << '\t' << e.user << '@' << e.host << '\t' << mark << '\n';
        ++printed;
    }
    out << Qt::flush;
    return printed;
}
