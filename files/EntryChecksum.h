#pragma once

#include "LogEntry.h"

#include <QString>

// What tells an entry of the logbook that was recorded from one that changed afterwards (a
// flipped bit on the disk, a tool that edited the file): a CRC-64 over the entry's 51 bytes and
// everything that says whose they are and when (its uuid, time, host, user, front end,
// operation, station, port, file, outcome and message). A CRC finds every flip of up to 64
// bits in a row, and costs next to nothing for a listing of a million entries.
namespace EntryChecksum {

// Sixteen lower-case hex digits.
QString of(const LogEntry& entry);

} // namespace EntryChecksum
