#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

class QSerialPort;

// A failing operation of the serial link. what() is the whole text shown to the user:
// the fixed reason ("Unable to open com port", ...) followed by the system's own reason in
// parentheses.
class EComPort : public std::runtime_error
{
public:
    EComPort(const QString& reason, const QString& systemReason);
    QString reason() const { return m_reason; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    QString m_reason;
};

// The serial link to the device over QSerialPort: 9600 baud 8N1, no handshake, RTS and DTR
// only on request. Closed while idle; every device operation opens and closes it.
// All calls block the calling thread; failures throw EComPort.
class ComPort
{
public:
    ComPort();
    virtual ~ComPort(); // closes an open link, running the before-close handler

    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    QString port() const { return m_port; }
    void setPort(const QString& name); // "COM1" at start; a name or an absolute path

    bool connected() const;
    // true: open, configure, drop RTS and DTR, run afterOpen. false: run beforeClose, release.
    // Setting the state the link already has does nothing.
    void setConnected(bool on);

    void setRts(bool on);
    void setDtr(bool on);

    // Blocks until the bytes are handed over or 100 ms per byte + 1000 ms pass; returns the
    // count written.
    int write(const std::uint8_t* data, int count);
    // Blocks until count bytes arrived or 1000 ms pass; returns the count read (0: silence).
    int read(std::uint8_t* data, int count);

    void purge(bool input, bool output);

    // Names of the serial ports present, sorted as text ignoring case. Empty when none.
    static QStringList portList();

    // Handlers run right after open and right before close (the port is usable in both).
    std::function<void(ComPort&)> afterOpen;
    std::function<void(ComPort&)> beforeClose;

protected:
    // (the serial-link work may add seams here, e.g. for observing line switches)

private:
    QString m_port = QStringLiteral("COM1");
    std::unique_ptr<QSerialPort> m_serial;
};

// The program's two link handlers: purge both queues after open; RTS off then DTR off
// before close.
void ComPortAfterOpen(ComPort& port);
void ComPortBeforeClose(ComPort& port);
