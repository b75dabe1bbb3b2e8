#pragma once

#include "TransferResult.h"

// nuvctl's exit statuses, for every part of the command line. Documented in --help, the
// manual page and the user guide; scripts test them, so they never change.
namespace ExitStatus {

inline constexpr int Ok = 0;
inline constexpr int Failure = 1; // the device or the link failed, or diff found differences
inline constexpr int UsageError = 2;
inline constexpr int Stopped = 130; // Ctrl+C, as a shell reports a SIGINT

// A command that finished after a stop signal asked it to end, as a shell reports the signal.
inline constexpr int ofSignal(int signalNumber)
{
    return 128 + signalNumber;
}

// `nuvctl check` speaks the monitoring plugins' language (Nagios, Icinga), so those run it
// as it is: the worst of its stations, and Unknown when the check itself could not run (a
// usage error among them).
namespace Check {
inline constexpr int Same = 0;        // OK: every station holds what it should
inline constexpr int Differs = 1;     // WARNING: a station holds another set
inline constexpr int Unreachable = 2; // CRITICAL: a station could not be read
inline constexpr int Unknown = 3;     // UNKNOWN: nothing to compare with, or no check ran
} // namespace Check

inline int of(const TransferResult& result)
{
    return result.succeeded() ? Ok : result.stopped() ? Stopped : Failure;
}

} // namespace ExitStatus
