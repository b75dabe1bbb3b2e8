#pragma once

#include <QString>

// One serial port as the system reports it. Only the name is needed to open it; the rest
// helps the operator tell a USB adapter from the machine's own ports.
struct SerialPortEntry
{
    QString name; // "ttyUSB0", as QSerialPort takes it
    QString description;
    QString manufacturer;
    QString serialNumber;
    bool usbAdapter = false; // a USB-serial adapter or a USB modem (ACM) port

    // What the system says the port is: description, manufacturer and serial number where
    // known, joined by ", "; empty when the system knows nothing.
    QString details() const;
};
