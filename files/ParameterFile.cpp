/*
 * Moves a parameter set between memory and disk as raw bytes, leaving file checks and replacement
 * to RegularFile.
 */
#include "ParameterFile.h"

#include "RegularFile.h"

#include <algorithm>

namespace ParameterFile {

qint64 save(const QString& path, const ParameterSet& set, QString* problem)
{
    const QByteArray bytes(reinterpret_cast<const char*>(set.data()), qsizetype(set.size()));
    const RegularFile::Outcome outcome = RegularFile::replace(path, bytes);
    if (outcome.state == RegularFile::Outcome::State::Written)
        return qint64(set.size());
    if (problem)
        *problem = outcome.problem;
    return 0;
}

qint64 load(const QString& path, ParameterSet& set)
{
    const RegularFile::Contents file = RegularFile::readStart(path, qint64(set.size()));
    if (file.state != RegularFile::Contents::State::Read)
        return 0;
    // readStart() was capped at set.size(), so the copy cannot run past the set: a 20-byte file
    // changes positions 0 to 19 and returns 20.
    std::copy_n(reinterpret_cast<const std::uint8_t*>(file.bytes.constData()), file.bytes.size(),
                set.begin());
    return file.bytes.size();
}

} // namespace ParameterFile
