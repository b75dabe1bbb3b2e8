#include "DeviceNumberLock.h"

#include "DeviceLock.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

DeviceNumberLock::~DeviceNumberLock()
{
    release();
}

DeviceNumberLock::DeviceNumberLock(DeviceNumberLock&& other) noexcept
    : m_path(std::move(other.m_path)), m_dev(other.m_dev), m_ino(other.m_ino)
{
    other.m_path.clear();
}

DeviceNumberLock& DeviceNumberLock::operator=(DeviceNumberLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_dev = other.m_dev;
        m_ino = other.m_ino;
        other.m_path.clear();
    }
    return *this;
}

QString DeviceNumberLock::nameFor(const QString& device)
{
    struct stat info = {};
    if (device.isEmpty() || ::stat(QFile::encodeName(device).constData(), &info) != 0 ||
        !S_ISCHR(info.st_mode))
        return {};
    return QString::asprintf("LCK.%03u.%03u", major(info.st_rdev), minor(info.st_rdev));
}

bool DeviceNumberLock::take(const QString& path)
{
    release();
    if (path.isEmpty())
        return true;
    const QByteArray encoded = QFile::encodeName(path);
    char text[16] = {};
    const int length = std::snprintf(text, sizeof text, "%10d\n", int(::getpid()));
    // Twice at most: once more after a stale lock file was cleared.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd =
            ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno != EEXIST)
                return true;
            if (DeviceLock::heldByLiveProgram(path))
                return false;
            continue;
        }
        const bool written = ::write(fd, text, std::size_t(length)) == length;
        struct stat info = {};
        const bool known = ::fstat(fd, &info) == 0;
        ::close(fd);
        if (!written || !known) {
            // Half a lock file would only block others: none at all.
            ::unlink(encoded.constData());
            return true;
        }
        m_path = path;
        m_dev = info.st_dev;
        m_ino = info.st_ino;
        return true;
    }
    return !DeviceLock::heldByLiveProgram(path);
}

void DeviceNumberLock::release()
{
    if (m_path.isEmpty())
        return;
    // Only the file written here goes, never one another program has made since.
    const QByteArray encoded = QFile::encodeName(m_path);
    struct stat now = {};
    if (::lstat(encoded.constData(), &now) == 0 && now.st_dev == m_dev && now.st_ino == m_ino)
        ::unlink(encoded.constData());
    m_path.clear();
}
