#pragma once

#include "SerialPortEntry.h"

#include <QList>

// Where the serial ports come from: the system's list by default. A seam, so the port
// selector and the command line can be tried with ports that come and go.
class SerialPortList
{
public:
    virtual ~SerialPortList() = default;

    // The ports present now, sorted by name as text ignoring case (COM1, COM10, COM2).
    // Throws EComPort (ListFailed) when the list cannot be read.
    virtual QList<SerialPortEntry> ports() const;

    // Sorts entries the way ports() returns them.
    static QList<SerialPortEntry> sorted(QList<SerialPortEntry> entries);

    // The port to take when the user named none: the only port, or else the only USB
    // adapter among the ports; -1 when that is not clear (no port, or several of each kind).
    static int unambiguousChoice(const QList<SerialPortEntry>& entries);
};
