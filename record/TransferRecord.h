#pragma once

#include "LogEntry.h"
#include "ParameterSet.h"
#include "TransferResult.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <optional>

// What the logbook keeps of one transfer with a station. Both front ends make their entries
// here, so a transfer's end has one stable key (LogOutcome) whichever front end ran it.
class TransferRecord
{
public:
    // The logbook's key for how the transfer ended.
    static QString outcome(const TransferResult& result);
    // The logbook's key for the kind of transfer: a date or time frame is a clock set.
    static QString operation(TransferResult::Operation operation);

    // The entry for a transfer that ended as result, stamped now. station: the station's name
    // in the book, empty for a port that is not in it. set: what the station held after the
    // transfer (the set read or written), kept only when it succeeded. The port's identity is
    // recorded with it, and a port without a station is filed under the station of the book
    // whose port it is (PortIdentity). message: what the operator was told when the result
    // has no words of its own (a clock set that went out); clockSaid: the same as data
    // (LogSaid), so that each reader sees it in their words (a clock set given only as words
    // keeps them).
    static LogEntry entry(QLatin1String frontEnd, const TransferResult& result,
                          const QString& station, const QString& port,
                          const std::optional<ParameterSet>& set, const QString& message = {},
                          const std::optional<QStringList>& clockSaid = std::nullopt);
};
