#include "ParameterFile.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ParameterFile {

namespace {

enum class Replace
{
    Written,
    Failed,
    FolderRefused
};

// Closes a descriptor when the scope ends.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

int openFile(const QString& path, int flags)
{
    // Non-blocking: opening a named pipe would otherwise wait for its other end for good.
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isRegularFile(int fd, struct stat& info)
{
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool writeAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
        offset += written;
    }
    return true;
}

Replace replaceWhole(const QString& path, const ParameterSet& set)
{
    // A plain overwrite truncates first, so a full disk or a dying USB stick would leave a
    // broken file behind. Write a temporary file and rename it over the old one instead.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Replace::FolderRefused;
    const auto size = static_cast<qint64>(set.size());
    // Flush and check before committing: Qt 6.4's commit() renames a temporary file whose
    // buffered write failed half-way (disk full), which would put a truncated file in place.
    if (file.write(reinterpret_cast<const char*>(set.data()), size) != size || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return Replace::Failed;
    }
    if (file.commit())
        return Replace::Written;
    // A sticky folder (like /tmp) lets us create the temporary file but not rename it over
    // someone else's file; the file itself may still be ours to write.
    return file.error() == QFileDevice::RenameError ? Replace::FolderRefused : Replace::Failed;
}

qint64 overwriteInPlace(const QString& path, const ParameterSet& set)
{
    const Descriptor file{openFile(path, O_WRONLY)};
    struct stat info = {};
    if (file.fd < 0 || !isRegularFile(file.fd, info))
        return 0;
    const std::size_t size = set.size();
    // The last byte first: a file-size limit or a full disk that stops the file reaching its
    // full length then fails before any old byte has changed.
    const bool written = writeAt(file.fd, set.data() + size - 1, 1, off_t(size - 1)) &&
                         writeAt(file.fd, set.data(), size - 1, 0);
    if (!written) {
        // Take back any growth, so a short file that could not be finished stays as it was.
        if (info.st_size < off_t(size))
            (void)::ftruncate(file.fd, info.st_size);
        return 0;
    }
    // Only now drop what lay past the 51 bytes of a longer file.
    if (::ftruncate(file.fd, off_t(size)) != 0 || ::fsync(file.fd) != 0)
        return 0;
    return qint64(size);
}

} // namespace

qint64 save(const QString& path, const ParameterSet& set)
{
    switch (replaceWhole(path, set)) {
    case Replace::Written:
        return static_cast<qint64>(set.size());
    case Replace::Failed:
        return 0;
    case Replace::FolderRefused:
        break;
    }
    return overwriteInPlace(path, set);
}

qint64 load(const QString& path, ParameterSet& set)
{
    // Check what was opened, not the path: the path may turn into a pipe or a folder between
    // a check and the open.
    const Descriptor file{openFile(path, O_RDONLY)};
    struct stat info = {};
    if (file.fd < 0 || !isRegularFile(file.fd, info))
        return 0;
    ParameterSet buffer{};
    std::size_t count = 0;
    while (count < buffer.size()) {
        const ssize_t got = ::read(file.fd, buffer.data() + count, buffer.size() - count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        count += std::size_t(got);
    }
    std::copy_n(buffer.begin(), count, set.begin());
    return qint64(count);
}

} // namespace ParameterFile
