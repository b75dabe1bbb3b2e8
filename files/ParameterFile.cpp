#include "ParameterFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace ParameterFile {

qint64 save(const QString& path, const ParameterSet& set)
{
    // A plain overwrite truncates first, so a full disk or a dying USB stick would leave a
    // broken file behind. Write a temporary file and rename it over the old one instead.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const auto size = static_cast<qint64>(set.size());
    // Flush and check before committing: Qt 6.4's commit() renames a temporary file whose
    // buffered write failed half-way (disk full), which would put a truncated file in place.
    if (file.write(reinterpret_cast<const char*>(set.data()), size) != size || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return 0;
    }
    return file.commit() ? size : 0;
}

qint64 load(const QString& path, ParameterSet& set)
{
    // Refuse folders, pipes and devices: a pipe would block the window forever.
    if (!QFileInfo(path).isFile())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    ParameterSet buffer{};
    const qint64 count =
        file.read(reinterpret_cast<char*>(buffer.data()), static_cast<qint64>(buffer.size()));
    if (count <= 0)
        return 0;
    std::copy_n(buffer.begin(), count, set.begin());
    return count;
}

} // namespace ParameterFile
