#include "NetworkLock.h"

#include "DeviceLock.h"
#include "EComPort.h"
#include "OpenFailureAdvice.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkInterface>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The address as one key: IPv4 written as IPv6 as IPv4, and every address of this machine
// (loopback or an interface's own) as "local", since a server listening on all of them is
// reached by any.
QString keyOf(const QHostAddress& address)
{
    QHostAddress plain = address;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        plain = QHostAddress(v4);
    plain.setScopeId({});
    if (plain.isLoopback())
        return QStringLiteral("local");
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    for (QHostAddress mine : own) {
        mine.setScopeId({});
        if (mine.isEqual(plain, QHostAddress::ConvertV4MappedToIPv4))
            return QStringLiteral("local");
    }
    return plain.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + plain.toString() + u']'
                                                             : plain.toString();
}
} // namespace

const QStringList& NetworkLock::defaultFolders()
{
    return DeviceLock::lockFolders();
}

QString NetworkLock::lockFileName(const QHostAddress& address, quint16 tcpPort)
{
    return QStringLiteral("LCK..tcp_%1_%2").arg(keyOf(address)).arg(tcpPort);
}

NetworkLock::NetworkLock(const QString& portName, const QHostAddress& address, quint16 tcpPort,
                         const QStringList& folders)
{
    const QString name = lockFileName(address, tcpPort);
    m_path = DeviceLock::lockFileIn(folders, name);
    if (m_path.isEmpty())
        throw EComPort(EComPort::OpenFailed, QCoreApplication::translate(
                                                 "DeviceLock", "no lock folder may be written: %1")
                                                 .arg(folders.join(QStringLiteral(", "))));
    const OpenFailureAdvice advice(OpenFailureAdvice::Places{folders, QStringLiteral("/proc")});
    const QByteArray encoded = QFile::encodeName(m_path);
    // Another thread of this program that holds the port, or is taking it, is told apart
    // from another program before any file is looked at.
    m_held = DeviceLock::claim(m_path, portName);
    // A few tries: one may find a lock file whose holder has gone, which is then removed.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_fd =
            ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            const int error = errno;
            if (error != EEXIST)
                throw EComPort(EComPort::OpenFailed,
                               QCoreApplication::translate(
                                   "DeviceLock", "the lock file %1 could not be written: %2")
                                   .arg(m_path, qt_error_string(error)));
            if (DeviceLock::heldByLiveProgram(m_path))
                DeviceLock::throwInUse(advice.inUse(portName, name));
            continue;
        }
        // Qt's form, so any program that reads lock files finds the holder; the advisory lock
        // tells a live holder at once, even one whose process id was reused.
        const QByteArray content = QByteArray::number(::getpid()) + '\n' +
                                   QCoreApplication::applicationName().toUtf8() + '\n' +
                                   QSysInfo::machineHostName().toUtf8() + '\n';
        struct stat opened = {};
        struct stat now = {};
        const bool locked = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
        const bool written = locked && ::write(m_fd, content.constData(),
                                               std::size_t(content.size())) == content.size();
        const int error = errno;
        // Another program may have taken our new, still empty file for one left by a crash
        // and removed it: then it is not ours, and we try again.
        const bool stillOurs = ::fstat(m_fd, &opened) == 0 &&
                               ::lstat(encoded.constData(), &now) == 0 &&
                               opened.st_dev == now.st_dev && opened.st_ino == now.st_ino;
        if (written && stillOurs)
            return;
        if (stillOurs)
            ::unlink(encoded.constData());
        ::close(m_fd);
        m_fd = -1;
        if (locked && !written && stillOurs)
            throw EComPort(EComPort::OpenFailed,
                           QCoreApplication::translate("DeviceLock",
                                                       "the lock file %1 could not be written: %2")
                               .arg(m_path, qt_error_string(error != 0 ? error : ENOSPC)));
    }
    DeviceLock::throwInUse(advice.inUse(portName, name));
}

NetworkLock::~NetworkLock()
{
    if (m_fd < 0)
        return;
    m_held = {};
    // Removed while still locked, so nobody takes it for a crashed holder's meanwhile.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}
