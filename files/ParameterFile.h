#pragma once

#include "ParameterSet.h"

#include <QString>

// Parameter files: exactly the 51 bytes of the parameter set, nothing else. Both calls
// report how many bytes moved and never throw; the caller judges success by the count.
namespace ParameterFile {

// Writes the whole set to path. Returns 51 on success, else 0.
// Only regular files are written: a device, a named pipe, a socket or a folder at path (or
// at the end of a symbolic link there) is left untouched and the save fails. Through a
// symbolic link the file it points to is written and the link stays.
// Where the folder lets us create files, a temporary file with the old file's owner and mode
// replaces the old one atomically: the new 51 bytes appear whole or the file that was there
// stays as it was. A file whose owner or mode cannot be carried over (someone else's), a
// file with other hard links, and a writable file in a folder that refuses new files (or
// refuses replacing it) are overwritten in place instead, never truncated first: a write
// that fails (full disk, file-size limit) leaves a file at least as long as before, and the
// file-size limit fails before any byte changed.
qint64 save(const QString& path, const ParameterSet& set);

// Reads up to the first 51 bytes of the file into the set, from position 0 on; positions
// past the end of a short file keep their values. Returns the count read; 0 and an unchanged
// set when the path cannot be opened or is not a regular file. Never waits for a writer: a
// path that is (or turns into) a named pipe is refused at once.
qint64 load(const QString& path, ParameterSet& set);

} // namespace ParameterFile
