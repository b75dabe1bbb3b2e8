#include "StationClaim.h"

#include "PortIdentity.h"

StationClaim::StationClaim(const Logbook& logbook, const QList<Target>& targets)
{
    // A file logbook is one PC's: nothing to claim, and no lookup of the ports.
    if (!logbook.location().isServer())
        return;
    QList<StationUse::Target> uses;
    for (const Target& target : targets)
        uses.append(
            {target.station, target.station.isEmpty() ? PortIdentity::of(target.port) : QString()});
    m_use = std::make_unique<StationUse>(logbook, uses);
}

std::optional<TransferResult> StationClaim::refused(TransferResult::Operation operation,
                                                    qsizetype index) const
{
    if (!m_use || m_use->refusal(index).isEmpty())
        return std::nullopt;
    return TransferResult(operation, TransferResult::End::LinkError, m_use->refusal(index));
}
