#include "TransferRecord.h"

#include "PortIdentity.h"
#include "StationBook.h"

#include <QDateTime>

QString TransferRecord::outcome(const TransferResult& result)
{
    using End = TransferResult::End;
    switch (result.end) {
    case End::Succeeded:
        return LogOutcome::Ok;
    case End::NoResponse:
        return LogOutcome::NoAnswer;
    case End::Failed:
        return result.operation == TransferResult::Operation::Write ? LogOutcome::WriteError
                                                                    : LogOutcome::ReadError;
    case End::Stopped:
        return LogOutcome::Stopped;
    case End::StoppedBeforeSending:
        return LogOutcome::StoppedNothingSent;
    case End::LinkError:
        return LogOutcome::LinkError;
    }
    // Covers a value outside the enumerators, which is logged as a link error.
    return LogOutcome::LinkError;
}

QString TransferRecord::operation(TransferResult::Operation operation)
{
    switch (operation) {
    case TransferResult::Operation::Read:
        return LogOperation::Read;
    case TransferResult::Operation::Write:
        return LogOperation::Write;
    case TransferResult::Operation::Clock:
        // Clock leaves the switch and shares the final return with values outside the enumerators.
        break;
    }
    return LogOperation::Clock;
}

LogEntry TransferRecord::entry(QLatin1String frontEnd, const TransferResult& result,
                               const QString& station, const QString& port,
                               const std::optional<ParameterSet>& set, const QString& message,
                               const std::optional<QStringList>& clockSaid)
{
    LogEntry entry;
    // The moment the transfer ended, not the moment a busy logbook took the entry.
    entry.timeMs = QDateTime::currentMSecsSinceEpoch();
    // Its own from the moment it ended: kept on this PC and sent again, it is recorded once.
    entry.uuid = LogEntry::newUuid();
    entry.frontEnd = frontEnd;
    entry.operation = operation(result.operation);
    entry.port = port;
    entry.portIdentity = PortIdentity::of(port);
    entry.station = station;
    if (station.isEmpty()) {
        // A station's exact port, by whatever name: the station's entry.
        StationBook book;
        book.load();
        entry.station = PortIdentity::stationOf(book, entry.portIdentity);
    }
    entry.outcome = outcome(result);
    const QString text = result.text();
    entry.message = text.isEmpty() ? message : text;
    if (result.succeeded() && result.operation != TransferResult::Operation::Clock)
        entry.set = set;
    // What was said, as data: the operation and the outcome say it, but for the link's own
    // words and the moment a clock was set to.
    if (result.end == TransferResult::End::LinkError)
        entry.said = QStringList{LogSaid::LinkError, result.errorText};
    else if (result.succeeded() && result.operation == TransferResult::Operation::Clock)
        entry.said = clockSaid;
    else
        entry.said = QStringList();
    return entry;
}
