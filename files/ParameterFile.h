#pragma once

#include "ParameterSet.h"

#include <QString>

// Parameter files: exactly the 51 bytes of the parameter set, nothing else. Both calls
// report how many bytes moved and never throw; the caller judges success by the count.
namespace ParameterFile {

// Writes the whole set to path (RegularFile::replace: only regular files, through a symbolic
// link to its target, atomically where the folder allows). Returns 51 on success, else 0
// with the system's reason in problem when one is given ("No space left on device").
qint64 save(const QString& path, const ParameterSet& set, QString* problem = nullptr);

// Reads up to the first 51 bytes of the file into the set, from position 0 on; positions
// past the end of a short file keep their values. Returns the count read; 0 and an unchanged
// set when the path cannot be opened or is not a regular file. Never waits for a writer: a
// path that is (or turns into) a named pipe is refused at once.
qint64 load(const QString& path, ParameterSet& set);

} // namespace ParameterFile
