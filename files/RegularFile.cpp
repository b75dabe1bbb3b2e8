#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace RegularFile {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("RegularFile", text);
}

QString systemError(int error)
{
    return qt_error_string(error);
}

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

QString notRegular(mode_t mode)
{
    if (S_ISFIFO(mode))
        return tr("not a regular file but a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("not a regular file but a device");
    if (S_ISDIR(mode))
        return tr("not a regular file but a folder");
    if (S_ISSOCK(mode))
        return tr("not a regular file but a socket");
    return tr("not a regular file");
}

QString tooLarge(qint64 cap)
{
    return tr("larger than %1 MiB, so not a file of this program").arg(cap / (1024 * 1024));
}

bool writeAt(int fd, const char* data, std::size_t size, off_t offset)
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

enum class Replace
{
    Written,
    Failed,
    FolderRefused
};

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

Replace replaceWhole(const QByteArray& target, const struct stat* old, const QByteArray& bytes,
                     int& error)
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
        error = errno;
        if (temporary.fd < 0 && error != EEXIST)
            // (A name near the longest allowed leaves no room for the temporary's.)
            return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG
                       ? Replace::FolderRefused
                       : Replace::Failed;
    }
    if (temporary.fd < 0)
        return Replace::Failed;
    temporary.path = name;
    if (!writeAt(temporary.fd, bytes.constData(), std::size_t(bytes.size()), 0)) {
        error = errno;
        return Replace::Failed;
    }
    if (old) {
        // The new file takes the old one's owner and mode; where it cannot (someone else's
        // file), the old file is written in place and keeps them by itself.
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
            ::fchown(temporary.fd, old->st_uid, old->st_gid) != 0) {
            error = errno;
            return Replace::FolderRefused;
        }
        if (::fchmod(temporary.fd, old->st_mode & 07777) != 0) {
            error = errno;
            return Replace::FolderRefused;
        }
    }
    if (::fsync(temporary.fd) != 0) {
        error = errno;
        return Replace::Failed;
    }
    // Never replace what is no longer the file we looked at (it may have turned into a
    // device or a pipe meanwhile), and never a file that appeared meanwhile.
    struct stat now = {};
    const bool present = ::lstat(target.constData(), &now) == 0;
    if (old ? !present || now.st_dev != old->st_dev || now.st_ino != old->st_ino : present) {
        error = EEXIST;
        return Replace::Failed;
    }
    if (::rename(temporary.path.constData(), target.constData()) != 0) {
        error = errno;
        // A sticky folder (like /tmp) lets us create the temporary file but not rename it
        // over someone else's file; the file itself may still be ours to write.
        return error == EACCES || error == EPERM ? Replace::FolderRefused : Replace::Failed;
    }
    temporary.kept = true;
    return Replace::Written;
}

bool overwriteInPlace(const QByteArray& target, const QByteArray& bytes, int& error)
{
    const Descriptor file{openFile(target, O_WRONLY)};
    struct stat info = {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = file.fd < 0 ? errno : EINVAL;
        return false;
    }
    const auto size = std::size_t(bytes.size());
    // The last byte first: a file-size limit or a full disk that stops the file reaching its
    // full length then fails before any old byte has changed.
    const bool written =
        size == 0 || (writeAt(file.fd, bytes.constData() + size - 1, 1, off_t(size - 1)) &&
                      writeAt(file.fd, bytes.constData(), size - 1, 0));
    if (!written) {
        error = errno;
        // Take back any growth, so a short file that could not be finished stays as it was.
        if (info.st_size < off_t(size))
            (void)::ftruncate(file.fd, info.st_size);
        return false;
    }
    // Only now drop what lay past the new end of a longer file.
    if (::ftruncate(file.fd, off_t(size)) != 0 || ::fsync(file.fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// An exclusive lock on a folder, held while one replace compares and renames. Where the
// folder's file system has no such locks (some network shares) the replace goes on without.
class FolderLock
{
public:
    explicit FolderLock(const QByteArray& folder) : m_fd(openFile(folder, O_RDONLY | O_DIRECTORY))
    {
        if (m_fd < 0)
            return;
        // Another program's save holds it for milliseconds; a few seconds mean it hangs.
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_busy = true;
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // also lets go of the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool busy() const { return m_busy; }
    // So that the rename lasts, once it is done.
    void sync() const
    {
        if (m_fd >= 0)
            (void)::fsync(m_fd);
    }

private:
    int m_fd;
    bool m_busy = false;
};

// Whether the file at target is still what base says; empty when it is.
QString differsFromBase(const QByteArray& target, const Base& base)
{
    const Contents now = read(QFile::decodeName(target));
    const bool same = base.kind == Base::Kind::Nothing
                          ? now.state == Contents::State::Absent
                          : now.state == Contents::State::Read && now.bytes == base.bytes;
    if (same)
        return {};
    if (now.state == Contents::State::Absent)
        return tr("it was removed since it was read");
    return base.kind == Base::Kind::Nothing ? tr("it was made since this program looked")
                                            : tr("it was changed since it was read");
}

} // namespace

namespace {

// The file's bytes up to cap; a longer file is refused, or with `cut` read up to cap.
Contents readRegular(const QString& path, qint64 cap, bool cut)
{
    Contents contents;
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device may already act on it.
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return contents;
        contents.state = Contents::State::Refused;
        contents.problem = systemError(errno);
        return contents;
    }
    contents.state = Contents::State::Refused;
    if (!S_ISREG(info.st_mode)) {
        contents.problem = notRegular(info.st_mode);
        return contents;
    }
    if (info.st_size > cap && !cut) {
        contents.problem = tooLarge(cap);
        return contents;
    }
    // What was opened is checked again: the path may have turned into a pipe meanwhile.
    const Descriptor file{openFile(name, O_RDONLY)};
    if (file.fd < 0) {
        if (errno == ENOENT)
            contents.state = Contents::State::Absent;
        else
            contents.problem = systemError(errno);
        return contents;
    }
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        contents.problem = notRegular(info.st_mode);
        return contents;
    }
    QByteArray bytes;
    // One more than the cap tells a file that grew past it while being read.
    bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(info.st_size, 0), cap)) + 1);
    qsizetype count = 0;
    for (;;) {
        if (cut && count == cap)
            break;
        if (count == bytes.size()) {
            if (count > cap) {
                contents.problem = tooLarge(cap);
                return contents;
            }
            bytes.resize(std::min<qsizetype>(count * 2, qsizetype(cap) + 1));
        }
        // Cut: never past the cap, so the rest of a longer file is left unread.
        const qsizetype room =
            (cut ? std::min<qsizetype>(bytes.size(), qsizetype(cap)) : bytes.size()) - count;
        const ssize_t got = ::read(file.fd, bytes.data() + count, std::size_t(room));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            contents.problem = systemError(errno);
            return contents;
        }
        if (got == 0)
            break;
        count += got;
    }
    if (count > cap) {
        contents.problem = tooLarge(cap);
        return contents;
    }
    bytes.truncate(count);
    contents.state = Contents::State::Read;
    contents.bytes = std::move(bytes);
    return contents;
}

} // namespace

Contents read(const QString& path, qint64 cap)
{
    return readRegular(path, cap, false);
}

Contents readStart(const QString& path, qint64 count)
{
    return readRegular(path, count, true);
}

Outcome replace(const QString& path, const QByteArray& bytes, const Base& base)
{
    Outcome outcome;
    QByteArray target = QFile::encodeName(path);
    struct stat info = {};
    bool exists = ::lstat(target.constData(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        // Through a link: its target is written and the link stays.
        char* resolved = ::realpath(target.constData(), nullptr);
        if (!resolved) {
            outcome.problem = tr("a symbolic link to nothing (%1)").arg(systemError(errno));
            return outcome;
        }
        target = resolved;
        std::free(resolved);
        if (::lstat(target.constData(), &info) != 0) {
            outcome.problem = systemError(errno);
            return outcome;
        }
    } else if (!exists && errno != ENOENT) {
        outcome.problem = systemError(errno);
        return outcome;
    }
    // Devices, pipes, sockets and folders are never replaced nor written.
    if (exists && !S_ISREG(info.st_mode)) {
        outcome.problem = notRegular(info.st_mode);
        return outcome;
    }

    std::unique_ptr<FolderLock> lock;
    if (base.kind != Base::Kind::Anything) {
        lock = std::make_unique<FolderLock>(folderOf(target));
        if (lock->busy()) {
            outcome.problem = tr("another program keeps saving it");
            return outcome;
        }
        outcome.problem = differsFromBase(target, base);
        if (!outcome.problem.isEmpty()) {
            outcome.state = Outcome::State::Changed;
            return outcome;
        }
        // What was compared is what is replaced.
        exists = ::lstat(target.constData(), &info) == 0;
    }

    int error = 0;
    bool written = false;
    // Replacing one name of a hard-linked file would part it from its other names.
    if (exists && info.st_nlink > 1) {
        written = overwriteInPlace(target, bytes, error);
    } else {
        switch (replaceWhole(target, exists ? &info : nullptr, bytes, error)) {
        case Replace::Written:
            written = true;
            break;
        case Replace::Failed:
            break;
        case Replace::FolderRefused:
            if (exists)
                written = overwriteInPlace(target, bytes, error);
            break;
        }
    }
    if (!written) {
        outcome.problem = systemError(error ? error : EIO);
        return outcome;
    }
    if (lock)
        lock->sync();
    outcome.state = Outcome::State::Written;
    outcome.problem.clear();
    return outcome;
}

} // namespace RegularFile
