#include "DeviceLock.h"

#include "EComPort.h"
#include "NetworkServices.h"
#include "OpenFailureAdvice.h"
#include "PortName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool tooLong(const QByteArray& path)
{
    if (path.size() >= PATH_MAX)
        return true;
    const QList<QByteArray> parts = path.split('/');
    return std::any_of(parts.begin(), parts.end(),
                       [](const QByteArray& part) { return part.size() > NAME_MAX; });
}

[[noreturn]] void throwTooLong()
{
    throw EComPort(EComPort::OpenFailed, qt_error_string(ENAMETOOLONG),
                   QCoreApplication::translate("DeviceLock",
                                               "The port name is longer than the system allows: "
                                               "give the port's own name, such as ttyUSB0."));
}
} // namespace

const QStringList& DeviceLock::lockFolders()
{
    static const QStringList folders = {
        QStringLiteral("/var/lock"),
        QStringLiteral("/etc/locks"),
        QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"),
        QStringLiteral("/tmp"),
        QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"),
        QStringLiteral("/run/lock"),
    };
    return folders;
}

QString DeviceLock::noPortChosen()
{
    return QCoreApplication::translate(
        "DeviceLock", "No port is chosen: pick the NUV's port under COM - Port selection");
}

DeviceLock::DeviceLock(const QString& portName, const QStringList& folders)
    : m_name(portName), m_folders(folders)
{
    if (portName.isEmpty())
        throw EComPort(EComPort::OpenFailed, {}, noPortChosen());
    const QString path = OpenFailureAdvice::devicePath(portName);
    const QByteArray encoded = QFile::encodeName(path);
    if (tooLong(encoded))
        throwTooLong();
    // One path for every name of the device, so Qt's lock file is the same for all of them.
    m_device = deviceOf(portName);
    // Qt puts the whole name into one lock file name.
    if (QFile::encodeName(OpenFailureAdvice::lockFileName(m_device)).size() > NAME_MAX)
        throwTooLong();
    // Whatever name another thread of this program opened the device by, it is found here.
    const QString lockFile = lockFilePath();
    m_claim = claim(lockFile.isEmpty() ? m_device : lockFile, m_name);
    refuseHeld();
}

QString DeviceLock::deviceOf(const QString& portName)
{
    switch (PortName(portName).kind()) {
    case PortName::Kind::RawTcp:
    case PortName::Kind::Rfc2217:
        return portName;
    case PortName::Kind::Local:
    case PortName::Kind::Invalid: // fails its open; until then a path like any other
        break;
    }
    const QString path = OpenFailureAdvice::devicePath(portName);
    if (char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr)) {
        const QString device = QFile::decodeName(resolved);
        std::free(resolved);
        return device;
    }
    return path;
}

QStringList DeviceLock::lockFileNamesOf(const QString& portName, bool lookUp, int timeoutMs)
{
    const PortName name(portName);
    switch (name.kind()) {
    case PortName::Kind::Local:
    case PortName::Kind::Invalid:
        return {OpenFailureAdvice::lockFileName(deviceOf(portName))};
    case PortName::Kind::RawTcp:
    case PortName::Kind::Rfc2217:
        try {
            return NetworkServices::get().lockFileNames(name, lookUp, timeoutMs);
        } catch (const EComPort&) {
            return {}; // not known here; the open says why
        }
    }
    return {};
}

QString DeviceLock::lockFilePath() const
{
    // The folder Qt takes: the first it may read and write.
    return lockFileIn(m_folders, OpenFailureAdvice::lockFileName(m_device));
}

QString DeviceLock::lockFileIn(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        if (info.isDir() && info.isReadable() && info.isWritable())
            return QDir(folder).filePath(name);
    }
    return {};
}

bool DeviceLock::heldByLiveProgram(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray encoded = QFile::encodeName(path);
    const Descriptor lock{
        ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    if (lock.fd < 0)
        return errno != ENOENT; // there, but not ours to read: someone else's
    // A live holder from Qt (or from this program) keeps an advisory lock on its lock file.
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0)
        return true;
    char text[64] = {};
    const ssize_t got = ::read(lock.fd, text, sizeof text - 1);
    if (got < 0)
        return true;
    struct stat opened = {};
    if (::fstat(lock.fd, &opened) != 0)
        return true;
    // A program makes its lock file first and writes its id after: an empty one that is new
    // is a writer at work (one that paused before writing must not lose the port to us).
    if (got == 0) {
        const qint64 age = qint64(::time(nullptr)) - qint64(opened.st_mtime);
        if (age < WriterAtWorkSeconds && age > -WriterAtWorkSeconds)
            return true;
    }
    // The first word is the holder's process id (Qt's, the uucp and lockdev convention); an
    // id of 4 bytes in binary is the older UUCP form. A file without one was left by a program
    // that died while writing it. A running holder keeps its lock however long it has held it.
    // A text never holds a byte other than digits, letters and blanks; an id of 4 bytes
    // always does (its highest byte is 0), so the two cannot be taken for each other.
    const QByteArray content(text, got);
    const bool binary = got == 4 && std::any_of(content.begin(), content.end(), [](char c) {
                            return c == '\0' || static_cast<unsigned char>(c) < 0x09;
                        });
    bool ok = false;
    qint64 pid = 0;
    if (binary) {
        std::int32_t id = 0;
        std::memcpy(&id, text, sizeof id);
        pid = id;
        ok = true;
    } else {
        pid = content.simplified().split(' ').value(0).toLongLong(&ok);
    }
    if (ok && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH))
        return true;
    // Only the file that was read goes, never one a new holder has just made.
    struct stat now = {};
    if (::lstat(encoded.constData(), &now) == 0 && opened.st_dev == now.st_dev &&
        opened.st_ino == now.st_ino)
        ::unlink(encoded.constData());
    return false;
}

HeldPorts::Entry DeviceLock::claim(const QString& lockFile, const QString& shownName)
{
    QString heldAs;
    HeldPorts::Entry entry = HeldPorts::claim(lockFile, shownName, heldAs);
    if (!heldAs.isEmpty())
        throw EComPort::heldHere(qt_error_string(EBUSY),
                                 OpenFailureAdvice::heldHere(shownName, heldAs), heldAs);
    return entry;
}

void DeviceLock::throwInUse(const QString& remedy)
{
    throw EComPort(EComPort::OpenFailed, qt_error_string(EBUSY), remedy);
}

void DeviceLock::refuseHeld() const
{
    // Decided here rather than by Qt, whose own rule would take a live holder's lock file
    // for a stale one once it is 30 seconds old.
    // This program's own threads were told apart by the claim.
    if (heldByLiveProgram(lockFilePath()) || heldByLiveProgram(numberLockFilePath()))
        throwInUse(OpenFailureAdvice().remedy(OpenFailureAdvice::Cause::InUse, m_device));
}

QString DeviceLock::numberLockFilePath() const
{
    const QString name = DeviceNumberLock::nameFor(m_device);
    return name.isEmpty() ? QString() : lockFileIn(m_folders, name);
}

QString DeviceLock::lockWriteFailure() const
{
    const QString path = lockFilePath();
    if (path.isEmpty())
        return QCoreApplication::translate("DeviceLock", "no lock folder may be written: %1")
            .arg(m_folders.join(QStringLiteral(", ")));
    // Qt removes a lock file it could not finish and keeps no reason: write one like it
    // beside it to learn the system's.
    const QByteArray probe = QFile::encodeName(path) + ".probe." + QByteArray::number(::getpid());
    const QByteArray content = QByteArray::number(::getpid()) + '\n' +
                               QCoreApplication::applicationName().toUtf8() + '\n' +
                               QSysInfo::machineHostName().toUtf8() + '\n';
    int error = 0;
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
    } else {
        if (::write(fd, content.constData(), std::size_t(content.size())) != content.size())
            error = errno != 0 ? errno : ENOSPC;
        ::close(fd);
        ::unlink(probe.constData());
    }
    const QString reason = error != 0 ? qt_error_string(error) : OpenFailureAdvice::lockedText();
    return QCoreApplication::translate("DeviceLock", "the lock file %1 could not be written: %2")
        .arg(path, reason);
}

void DeviceLock::openFailed(const QSerialPort& serial) const
{
    // Qt reports any lock file it could not make as "in use"; only a lock file that is
    // there says so.
    if (serial.errorString() == OpenFailureAdvice::lockedText() &&
        !QFileInfo::exists(lockFilePath()))
        throw EComPort(EComPort::OpenFailed, lockWriteFailure());
    const auto cause = OpenFailureAdvice::causeOf(serial.error(), serial.errorString());
    throw EComPort(EComPort::OpenFailed, serial.errorString(),
                   OpenFailureAdvice().remedy(cause, m_device));
}

DeviceLock::Hold DeviceLock::hold(QSerialPort& serial)
{
    // Released with the descriptor when the port closes.
    if (::flock(int(serial.handle()), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        Hold held{std::move(m_claim), {}};
        if (held.byNumber.take(numberLockFilePath()))
            return held;
    }
    serial.close();
    throw EComPort(EComPort::OpenFailed, qt_error_string(EBUSY),
                   OpenFailureAdvice().remedy(OpenFailureAdvice::Cause::InUse, m_device));
}
