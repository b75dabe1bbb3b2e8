#pragma once

#include "DeviceNumberLock.h"
#include "HeldPorts.h"

#include <QString>
#include <QStringList>

class QSerialPort;

// One lock per device, whatever name it is reached by. Qt names its lock file after the port
// name it is given, and root passes the exclusive-open flag; so the name is first resolved to
// the device it is (symbolic links followed), and the opened device itself gets an advisory
// lock (flock) that holds for root too. Lock files whose holder is gone are cleared at once;
// a lock file whose holder is alive is never removed, however old it is (Qt would take any
// lock file older than 30 seconds for a stale one, a minicom's among them). A device this
// program holds already, by another name, fails with EComPort::heldHere. lockdev's lock by
// device number (LCK.MMM.mmm) counts like the one by name, and is written while the port is
// held, so programs using lockdev see this one.
//
//     DeviceLock lock(portName);          // throws EComPort: no name, a name too long, held
//     serial.setPortName(lock.device());
//     if (!serial.open(...)) lock.openFailed(serial);   // throws with the remedy
//     lock.hold(serial);                  // throws when another program holds the device
class DeviceLock
{
public:
    // Where lock files may go, in Qt's order of preference (it takes the first it may write).
    static const QStringList& lockFolders();

    // folders: where to look for lock files (tests point it elsewhere).
    explicit DeviceLock(const QString& portName, const QStringList& folders = lockFolders());

    // The path to open: the device the port name stands for, links followed.
    QString device() const { return m_device; }

    // Throws the EComPort for a failed open, with its reason and what to do.
    [[noreturn]] void openFailed(const QSerialPort& serial) const;

    // What holding a port keeps: the program's own entry and the lock file by number.
    struct Hold
    {
        HeldPorts::Entry entry;
        DeviceNumberLock byNumber;
    };
    // Takes the advisory lock on the open port and writes the lock file by device number;
    // closes the port and throws when another holds it. The program counts as holding the
    // device (from this lock's making) until what is returned is destroyed.
    Hold hold(QSerialPort& serial);

    // The path of the device's lock file by number (lockdev's); empty when the device is no
    // character device or no folder may be written.
    QString numberLockFilePath() const;

    // The path of the device's lock file (where Qt makes it); empty when no folder may be
    // written.
    QString lockFilePath() const;

    // The text when no port is chosen.
    static QString noPortChosen();
    // The device a port name stands for now, without a lock: every name of one device (a
    // /dev/serial/by-id link, the kernel's name) becomes the same path, so two names with one
    // device are one port. A network port is its name.
    static QString deviceOf(const QString& portName);
    // The names of the lock files a connection to the port takes, whatever its kind: this
    // class's for a port of this machine, NetworkLock's for a network port (a host name
    // looked up only when lookUp is true, within timeoutMs; every address it has counts).
    // Two ports that share one are one device. Empty when that is not known here.
    static QStringList lockFileNamesOf(const QString& portName, bool lookUp, int timeoutMs);

    // The first of folders that may be read and written, with a lock file called name in it;
    // empty when there is none.
    static QString lockFileIn(const QStringList& folders, const QString& name);
    // Whether a live program holds the lock file at path: a Qt program's advisory lock on it,
    // or the process id in it that is running: as text (Qt's form, the uucp and lockdev one
    // "%10d name user") or as 4 bytes of binary (older UUCP programs). An empty lock file
    // younger than WriterAtWorkSeconds is a program between making it and writing its id.
    // A lock file whose holder has gone (that process ended, or the file is older and empty
    // or holds no process id) is removed.
    static bool heldByLiveProgram(const QString& path);
    static constexpr int WriterAtWorkSeconds = 5;
    // Claims the lock file's port for this program (HeldPorts::claim); throws
    // EComPort::heldHere when this program holds it already under another name.
    static HeldPorts::Entry claim(const QString& lockFile, const QString& shownName);
    // The "in use" failure for a lock file held by another program (named by the remedy).
    [[noreturn]] static void throwInUse(const QString& remedy);

private:
    void refuseHeld() const;
    QString lockWriteFailure() const;

    QString m_name;
    QString m_device;
    QStringList m_folders;
    HeldPorts::Entry m_claim;
};
