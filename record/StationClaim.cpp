#include "StationClaim.h"

#include "PortIdentity.h"

StationClaim::StationClaim(const Logbook& logbook, const QString& station, const QString& port)
{
    // A file logbook is one PC's: nothing to claim, and no lookup of the port.
    if (!logbook.location().isServer())
        return;
    m_use = std::make_unique<StationUse>(logbook, station,
                                         station.isEmpty() ? PortIdentity::of(port) : QString());
}

std::optional<TransferResult> StationClaim::refused(TransferResult::Operation operation) const
{
    if (!m_use || m_use->refusal().isEmpty())
        return std::nullopt;
    return TransferResult(operation, TransferResult::End::LinkError, m_use->refusal());
}
