#pragma once

#include "Logbook.h"
#include "StationUse.h"
#include "TransferResult.h"

#include <memory>
#include <optional>

// One transfer's hold on its station in the team's logbook (StationUse), for both front ends:
// the station by its name, a port without one by its identity. Held from its making to its
// end, on the transfer's thread; refused() is the transfer's result when another PC has it.
class StationClaim
{
public:
    StationClaim(const Logbook& logbook, const QString& station, const QString& port);

    // The link error the transfer ends with, before anything is sent, when the station is in
    // use by another PC; nullopt when the transfer may go on.
    std::optional<TransferResult> refused(TransferResult::Operation operation) const;

private:
    std::unique_ptr<StationUse> m_use;
};
