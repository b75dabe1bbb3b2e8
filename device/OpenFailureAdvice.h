#pragma once

#include <QSerialPort>
#include <QString>
#include <QStringList>

// Tells the user what to do when a port cannot be opened, where the system shows the cause:
// no access (the group that owns the device and how to join it), in use (the program
// that holds it), or gone (unplugged); for a network port: the host name unknown, the name
// server silent, nothing listening, no answer, the server ending the connection at once (the
// port taken), a server that does not speak RFC 2217, refuses binary mode or the line
// settings, or sends what no serial device server sends. Reads only files: the device's
// owner, the lock folders and the process table.
class OpenFailureAdvice
{
public:
    enum class Cause
    {
        Unknown,
        PermissionDenied,
        InUse,
        NotFound,
        HostNotFound,
        NameServerSilent,
        NothingListens,
        NoAnswer,
        ServerEnded,
        NotRfc2217,     // the server refused COM-PORT-OPTION
        NoTelnetAnswer, // nothing came back to the RFC 2217 offer: a raw port, or no link
        TelnetServer,   // a raw port's server speaks Telnet
        BinaryRefused,
        SettingsRefused,
        ServerMisbehaves
    };

    // Where the system keeps what the advice reads.
    struct Places
    {
        // Where serial programs put their LCK..<name> files (Qt takes the first writable).
        QStringList lockFolders{QStringLiteral("/var/lock"), QStringLiteral("/run/lock")};
        QString processFolder = QStringLiteral("/proc");
    };

    OpenFailureAdvice() = default;
    explicit OpenFailureAdvice(Places places) : m_places(std::move(places)) {}
    virtual ~OpenFailureAdvice() = default;

    // The cause behind a failed QSerialPort::open(), from its error and the system's text.
    static Cause causeOf(QSerialPort::SerialPortError error, const QString& errorString);
    // QSerialPort's text when it could not take the lock file, in the language of Qt's own
    // catalogue, as errorString() gives it.
    static QString lockedText();

    // The device file a port name stands for ("ttyUSB0" is /dev/ttyUSB0).
    static QString devicePath(const QString& portName);

    // The lock file's name for a device: Qt's and the uucp convention, LCK..<name below
    // /dev with "/" as "_">.
    static QString lockFileName(const QString& path);

    // One line saying what to do; empty when the cause is unknown.
    QString remedy(Cause cause, const QString& portName) const;
    // The line for a port held by another program, named by its lock file lockName in the
    // lock folders (a network port's lock).
    QString inUse(const QString& portName, const QString& lockName) const;
    // The line for a port this program holds already by another name.
    static QString heldHere(const QString& portName, const QString& heldAs);

    // The group owning a file, when members of that group may read and write it; empty when
    // the file cannot be read or the group grants no access.
    virtual QString accessGroup(const QString& path) const;
    // The name to put in the command that adds the user to a group.
    virtual QString userName() const;
    // The program holding a device: "name (process 123)", empty when nothing says so.
    QString holderOf(const QString& path) const;

private:
    QString lockHolder(const QString& lockName) const;
    QString openHolder(const QString& path) const;
    QString processName(qint64 pid) const;

    Places m_places;
};
