#include "OpenFailureAdvice.h"

#include "PortName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The name is empty when a process was found by its open files but its name could not be read; the
// number alone still identifies it.
QString describe(const QString& name, qint64 pid)
{
    if (name.isEmpty())
        return QCoreApplication::translate("OpenFailureAdvice", "process %1").arg(pid);
    return QCoreApplication::translate("OpenFailureAdvice", "%1 (process %2)").arg(name).arg(pid);
}
} // namespace

QString OpenFailureAdvice::lockedText()
{
    // Not this program's text: kept out of its catalogue.
    static const char* const context = "QSerialPort";
    // Has to equal Qt's own source text letter for letter: it is both the key for the translation
    // and, untranslated, the text causeOf compares with. With any difference a locked port would
    // end up as Unknown.
    static const char* const source = "Permission error while locking the device";
    return QCoreApplication::translate(context, source);
}

// Both sides of each comparison are produced in the running program's language, so the match does
// not depend on the locale. A text that matches none of them gives Unknown, for which remedy has
// no hint.
OpenFailureAdvice::Cause OpenFailureAdvice::causeOf(QSerialPort::SerialPortError error,
                                                    const QString& errorString)
{
    // QSerialPort keeps no errno; its text is the system's own for the errno it saw.
    if (error == QSerialPort::DeviceNotFoundError || errorString == qt_error_string(ENOENT) ||
        errorString == qt_error_string(ENODEV))
        return Cause::NotFound;
    if (errorString == lockedText() || errorString == qt_error_string(EBUSY))
        return Cause::InUse;
    if (errorString == qt_error_string(EACCES))
        return Cause::PermissionDenied;
    return Cause::Unknown;
}

// "ttyUSB0" becomes "/dev/ttyUSB0", while "/dev/pts/3" is returned as it is.
QString OpenFailureAdvice::devicePath(const QString& portName)
{
    // The same rule QSerialPort follows on Unix.
    if (portName.startsWith(u'/'))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

// Only the leading "/dev/" is dropped, and the remaining slashes become underscores so that the
// result is a single file name: "/dev/ttyUSB0" gives "LCK..ttyUSB0", "/dev/pts/3" gives
// "LCK..pts_3" and "/tmp/a" gives "LCK.._tmp_a".
QString OpenFailureAdvice::lockFileName(const QString& path)
{
    const QString devices = QStringLiteral("/dev/");
    QString name = path.startsWith(devices) ? path.mid(devices.size()) : path;
    name.replace(u'/', u'_');
    return QStringLiteral("LCK..") + name;
}

QString OpenFailureAdvice::remedy(Cause cause, const QString& portName) const
{
    const QString path = devicePath(portName);
    const PortName network(portName);
    const QString address = network.address();
    switch (cause) {
    case Cause::HostNotFound:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "The host name %1 cannot be resolved: check its spelling, or use the "
                   "server's IP address.")
            .arg(network.host());
    case Cause::NameServerSilent:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "The name server did not answer for %1: check the network and the name "
                   "server settings, or use the server's IP address.")
            .arg(network.host());
    case Cause::NothingListens:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "Nothing listens at %1: is the serial server on, and is the port number "
                   "right?")
            .arg(address);
    case Cause::NoAnswer:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "%1 gave no answer within a few seconds: check the network and any firewall "
                   "between here and the server.")
            .arg(address);
    case Cause::ServerEnded:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "The server at %1 ended the connection at once: another program, here or on "
                   "another computer, is using the port (ser2net refuses a second client when "
                   "kickolduser is false). Try again when it is done.")
            .arg(address);
    case Cause::NotRfc2217:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "The server at %1 does not speak RFC 2217: if it is a raw TCP port (socat, "
                   "ser2net's tcp accepter), name it socket://%1.")
            .arg(address);
    case Cause::NoTelnetAnswer:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "The server at %1 does not speak RFC 2217, or the network link is down: a "
                   "raw TCP port (socat, ser2net's tcp accepter) answers nothing to Telnet. "
                   "\"nc -v %2 %3\" tells: it connects to a raw port and shows nothing, an "
                   "RFC 2217 server shows some bytes at once, and without a link it does not "
                   "connect. A raw port is named socket://%1.")
            .arg(address, network.host())
            .arg(network.tcpPort());
    case Cause::TelnetServer:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "The server at %1 speaks Telnet, as an RFC 2217 server (ser2net's "
                   "telnet(rfc2217) accepter) does: name it rfc2217://%1.")
            .arg(address);
    case Cause::BinaryRefused:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "The server at %1 refuses binary transfers, without which bytes of the "
                   "parameter set are changed on the way: set the port up for RFC 2217 on the "
                   "server (ser2net: telnet(rfc2217)), or use a raw TCP port, socket://HOST:PORT.")
            .arg(address);
    case Cause::ServerMisbehaves:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "%1 sent what no serial device server sends: check that this is the serial "
                   "port's address and port number, not another service's.")
            .arg(address);
    case Cause::SettingsRefused:
        return QCoreApplication::translate(
                   "OpenFailureAdvice",
                   "The server at %1 refused the line settings (9600 baud, 8 data bits, no "
                   "parity, 1 stop bit, no flow control): check the port's settings on the "
                   "server.")
            .arg(address);
    case Cause::PermissionDenied: {
        const QString group = accessGroup(path);
        if (group.isEmpty())
            return QCoreApplication::translate(
                       "OpenFailureAdvice",
                       "Ask the administrator for read and write access to %1.")
                .arg(path);
        return QCoreApplication::translate("OpenFailureAdvice",
                                           "Only members of the group \"%1\" may use %2: run "
                                           "\"sudo adduser %3 %1\", then log out and in again.")
            .arg(group, path, userName());
    }
    case Cause::InUse: {
        const QString holder = holderOf(path);
        if (holder.isEmpty())
            return QCoreApplication::translate("OpenFailureAdvice",
                                               "Another program is using %1: close it there first.")
                .arg(path);
        return QCoreApplication::translate("OpenFailureAdvice",
                                           "%1 is in use by %2: close it there first.")
            .arg(path, holder);
    }
    case Cause::NotFound:
        return QCoreApplication::translate(
                   "OpenFailureAdvice", "%1 is not there: the adapter was unplugged, or the "
                                        "port does not exist. Plug it in or choose another port.")
            .arg(path);
    case Cause::Unknown:
        break;
    }
    return {};
}

// Here the caller supplies the lock name and only lock files are searched; unlike holderOf, this
// does not go through the processes' open files, and the port is shown under the name it was
// given.
QString OpenFailureAdvice::inUse(const QString& portName, const QString& lockName) const
{
    const QString holder = lockHolder(lockName);
    if (holder.isEmpty())
        return QCoreApplication::translate("OpenFailureAdvice",
                                           "Another program is using %1: close it there first.")
            .arg(portName);
    return QCoreApplication::translate("OpenFailureAdvice",
                                       "%1 is in use by %2: close it there first.")
        .arg(portName, holder);
}

QString OpenFailureAdvice::heldHere(const QString& portName, const QString& heldAs)
{
    return QCoreApplication::translate("OpenFailureAdvice",
                                       "%1 is already open in this program as %2: the two names "
                                       "stand for one port.")
        .arg(portName, heldAs);
}

QString OpenFailureAdvice::accessGroup(const QString& path) const
{
    struct stat info = {};
    // stat follows symbolic links, so for a link to a device the group and mode are those of the
    // device itself.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Joining a group helps only if the group may read and write; nobody is told to join
    // root's group.
    if (info.st_gid == 0 || (info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return {};
    const struct group* entry = ::getgrgid(info.st_gid);
    if (!entry)
        return {};
    return QString::fromLocal8Bit(entry->gr_name);
}

QString OpenFailureAdvice::userName() const
{
    if (const struct passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    // Left for the shell to expand when the user runs the suggested command.
    return QStringLiteral("$USER");
}

QString OpenFailureAdvice::holderOf(const QString& path) const
{
    // A lock file names its holder directly, so the walk through all processes is made only when
    // no lock gives a running one.
    const QString fromLock = lockHolder(lockFileName(path));
    return fromLock.isEmpty() ? openHolder(path) : fromLock;
}

QString OpenFailureAdvice::lockHolder(const QString& lockName) const
{
    // The folders are tried in order, and the first lock that names a running process wins; an
    // unreadable, malformed or stale one only moves the search on.
    for (const QString& folder : m_places.lockFolders) {
        QFile lock(QDir(folder).filePath(lockName));
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        // Qt writes the process id on the first line; the uucp convention pads it with
        // blanks and may add more words after it.
        const QString first =
            QString::fromLatin1(lock.readLine(64)).simplified().section(u' ', 0, 0);
        // A line such as "      1234 name" has been cut down to "1234" by now. An empty file or
        // other text fails the conversion.
        bool ok = false;
        const qint64 pid = first.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString name = processName(pid);
        if (!name.isEmpty()) // a lock left by a process that has ended says nothing
            return describe(name, pid);
    }
    return {};
}

QString OpenFailureAdvice::openHolder(const QString& path) const
{
    // A program that keeps no lock file shows up among the open files of the processes we
    // may look at (all of them as root, our own otherwise).
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QDir processes(m_places.processFolder);
    const auto entries = processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Folders whose names are not numbers do not belong to a process.
        if (!ok)
            continue;
        const QDir fds(processes.filePath(entry + QStringLiteral("/fd")));
        // System is needed because links to pipes, sockets and other targets that are not ordinary
        // files are otherwise left out. A folder we may not read gives an empty list, so that
        // process is passed over.
        const auto links =
            fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& link : links) {
            if (!link.isSymLink())
                continue;
            const QString opened = link.symLinkTarget();
            if (opened == target || opened == path)
                return describe(processName(pid), pid);
        }
    }
    return {};
}

// An empty result also serves lockHolder as the sign that the process is gone. On Linux the kernel
// keeps at most 15 characters of this name, so a longer one appears cut off, and it ends the text
// with a newline, which is trimmed.
QString OpenFailureAdvice::processName(qint64 pid) const
{
    QFile comm(
        QDir(m_places.processFolder).filePath(QString::number(pid) + QStringLiteral("/comm")));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}
