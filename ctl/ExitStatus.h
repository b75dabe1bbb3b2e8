#pragma once

#include "TransferResult.h"

// nuvctl's exit statuses, for every part of the command line. Documented in --help, the
// manual page and the README; scripts test them, so they never change.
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

inline int of(const TransferResult& result)
{
    return result.succeeded() ? Ok : result.stopped() ? Stopped : Failure;
}

} // namespace ExitStatus
