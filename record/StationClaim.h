#pragma once

#include "Logbook.h"
#include "StationUse.h"
#include "TransferResult.h"

#include <QList>
#include <memory>
#include <optional>

// The hold of one transfer, or of a fleet's transfers, on their stations in the team's logbook
// (StationUse), for both front ends: a station by its name, a port without one by its
// identity. Held from its making to its end, made and ended on one thread; refused() is a
// transfer's result when another PC has its station.
class StationClaim
{
public:
    struct Target
    {
        QString station; // its name in the book; empty for a port that is not in it
        QString port;
    };
    StationClaim(const Logbook& logbook, const QList<Target>& targets);
    StationClaim(const Logbook& logbook, const QString& station, const QString& port)
        : StationClaim(logbook, QList<Target>{{station, port}})
    {
    }

    // The link error the transfer to targets[index] ends with, before anything is sent, when
    // its station is in use by another PC; nullopt when it may go on.
    std::optional<TransferResult> refused(TransferResult::Operation operation,
                                          qsizetype index = 0) const;

private:
    std::unique_ptr<StationUse> m_use;
};
