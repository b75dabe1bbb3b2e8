#pragma once

#include "HeldPorts.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// One program at a time per network port on this machine, as a local port has: a lock file
// in the lock folder, named after the address and TCP port the connection goes to, made and
// cleared like a port's (Qt's form, process id first; a lock whose holder is alive is never
// removed). Any address of this machine counts as one ("rfc2217://localhost:4001" and
// "rfc2217://127.0.0.1:4001" are one port), as does an IPv4 address written as IPv6.
//
// Taken before the connection is made and kept until it is closed, so a second program is
// refused here, before a server with kickolduser could cut the first one off.
class NetworkLock
{
public:
    // Throws EComPort when another program holds it ("in use by ... (process N)"), when this
    // program holds it under another name (EComPort::heldHere), or when the lock file cannot
    // be written.
    NetworkLock(const QString& portName, const QHostAddress& address, quint16 tcpPort,
                const QStringList& folders = defaultFolders());
    ~NetworkLock();
    NetworkLock(const NetworkLock&) = delete;
    NetworkLock& operator=(const NetworkLock&) = delete;

    // The lock file's name for an address and port.
    static QString lockFileName(const QHostAddress& address, quint16 tcpPort);
    static const QStringList& defaultFolders();

private:
    QString m_path;
    int m_fd = -1;
    HeldPorts::Entry m_held;
};
