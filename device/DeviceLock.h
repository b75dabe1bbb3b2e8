#pragma once

#include <QString>
#include <QStringList>

class QSerialPort;

// One lock per device, whatever name it is reached by. Qt names its lock file after the port
// name it is given, and root passes the exclusive-open flag; so the name is first resolved to
// the device it is (symbolic links followed), and the opened device itself gets an advisory
// lock (flock) that holds for root too. Lock files whose holder is gone are cleared at once.
//
//     DeviceLock lock(portName);          // throws EComPort: no name, a name too long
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

    // Takes the advisory lock on the open port; closes it and throws when another holds it.
    void hold(QSerialPort& serial) const;

    // The text when no port is chosen.
    static QString noPortChosen();

private:
    QString lockFilePath() const;
    void clearStaleLock() const;
    QString lockWriteFailure() const;

    QString m_device;
    QStringList m_folders;
};
