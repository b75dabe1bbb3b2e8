#include "ParameterFile.h"

#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ParameterFile {

namespace {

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

} // namespace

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
