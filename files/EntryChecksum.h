#pragma once

#include "LogEntry.h"

#include <QtGlobal>

// What tells an entry of the logbook that was recorded from one that changed afterwards (a
// flipped bit on the disk, a tool that edited the file): a CRC-64 over the entry's 51 bytes and
// everything that says whose they are and when (its uuid, time, host, user, front end,
// operation, station, port, file, outcome and message). A CRC finds every flip of up to 64
// bits in a row; taken eight bytes a step, it costs about 0.3 µs an entry of a listing.
namespace EntryChecksum {

// The checksum as the logbook stores it: the 64 bits as a signed integer, the one kind of
// 64-bit number both SQLite and PostgreSQL (BIGINT) keep.
qint64 of(const LogEntry& entry);

} // namespace EntryChecksum
