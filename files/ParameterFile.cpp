#include "ParameterFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

int openFile(const QByteArray& path, int flags, mode_t mode = 0)
{
    // Non-blocking: opening a named pipe would otherwise wait for its other end for good.
    int fd = -1;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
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

// Removes a temporary file unless it was put in place.
struct TemporaryFile
{
    QByteArray path;
    int fd = -1;
    bool kept = false;
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!kept && !path.isEmpty())
            ::unlink(path.constData());
    }
};

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

Replace replaceWhole(const QByteArray& target, const struct stat* old, const ParameterSet& set)
{
    // A plain overwrite truncates first, so a full disk or a dying USB stick would leave a
    // broken file behind. Write a temporary file beside it and rename it over the old one.
    const QByteArray folder = folderOf(target);
    TemporaryFile temporary;
    // Made like any new file here (the umask applies); a name nobody else uses.
    const QByteArray stem = folder + "/." + target.mid(target.lastIndexOf('/') + 1) + '.' +
                            QByteArray::number(::getpid()) + '.';
    QByteArray name;
    for (int attempt = 0; temporary.fd < 0 && attempt < 100; ++attempt) {
        name = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        temporary.fd = openFile(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (temporary.fd < 0 && errno != EEXIST)
            // (A name near the longest allowed leaves no room for the temporary's.)
            return errno == EACCES || errno == EPERM || errno == EROFS || errno == ENAMETOOLONG
                       ? Replace::FolderRefused
                       : Replace::Failed;
    }
    if (temporary.fd < 0)
        return Replace::Failed;
    temporary.path = name;
    const std::size_t size = set.size();
    if (!writeAt(temporary.fd, set.data(), size, 0))
        return Replace::Failed;
    if (old) {
        // The new file takes the old one's owner and mode; where it cannot (someone else's
        // file), the old file is written in place and keeps them by itself.
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
            ::fchown(temporary.fd, old->st_uid, old->st_gid) != 0)
            return Replace::FolderRefused;
        if (::fchmod(temporary.fd, old->st_mode & 07777) != 0)
            return Replace::FolderRefused;
    }
    if (::fsync(temporary.fd) != 0)
        return Replace::Failed;
    // Never replace what is no longer the file we looked at (it may have turned into a
    // device or a pipe meanwhile), and never a file that appeared meanwhile.
    struct stat now = {};
    const bool present = ::lstat(target.constData(), &now) == 0;
    if (old ? !present || now.st_dev != old->st_dev || now.st_ino != old->st_ino : present)
        return Replace::Failed;
    if (::rename(temporary.path.constData(), target.constData()) != 0)
        // A sticky folder (like /tmp) lets us create the temporary file but not rename it
        // over someone else's file; the file itself may still be ours to write.
        return errno == EACCES || errno == EPERM ? Replace::FolderRefused : Replace::Failed;
    temporary.kept = true;
    return Replace::Written;
}

qint64 overwriteInPlace(const QByteArray& target, const ParameterSet& set)
{
    const Descriptor file{openFile(target, O_WRONLY)};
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
    QByteArray target = QFile::encodeName(path);
    struct stat info = {};
    const bool exists = ::lstat(target.constData(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        // Through a link: its target is written and the link stays. A link to nothing is
        // refused rather than guessed at.
        char* resolved = ::realpath(target.constData(), nullptr);
        if (!resolved)
            return 0;
        target = resolved;
        std::free(resolved);
        if (::lstat(target.constData(), &info) != 0)
            return 0;
    } else if (!exists && errno != ENOENT) {
        return 0;
    }
    // Devices, pipes, sockets and folders are never replaced nor written.
    if (exists && !S_ISREG(info.st_mode))
        return 0;
    // Replacing one name of a hard-linked file would part it from its other names.
    if (exists && info.st_nlink > 1)
        return overwriteInPlace(target, set);
    switch (replaceWhole(target, exists ? &info : nullptr, set)) {
    case Replace::Written:
        return static_cast<qint64>(set.size());
    case Replace::Failed:
        return 0;
    case Replace::FolderRefused:
        break;
    }
    return exists ? overwriteInPlace(target, set) : 0;
}

qint64 load(const QString& path, ParameterSet& set)
{
    // Check what was opened, not the path: the path may turn into a pipe or a folder between
    // a check and the open.
    const Descriptor file{openFile(QFile::encodeName(path), O_RDONLY)};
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
