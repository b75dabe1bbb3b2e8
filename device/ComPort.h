#pragma once

#include "EComPort.h"
#include "PortTransport.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class PortName;

// The serial link to the device: 9600 baud 8N1, no handshake, RTS and DTR only on request.
// Closed while idle; every device operation opens and closes it. The port name chooses the
// transport (PortName.h): a port of this machine over QSerialPort, or a serial device server
// over TCP, raw or with RFC 2217. A link lost on the network is closed at once.
// All calls block the calling thread; failures throw EComPort.
//
// The component attaches no handlers by itself: the owner sets afterOpen/beforeClose, as it
// would configure any component. SetUpNuvLink() (NuvLink.h) gives it the NUV's.
class ComPort
{
public:
    ComPort();
    virtual ~ComPort(); // closes an open link, running the before-close handler

    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    QString port() const { return m_port; }
    // "COM1" at start; a name, an absolute path, socket://HOST:PORT or rfc2217://HOST:PORT.
    // A malformed network name fails the open ("Unable to open com port").
    void setPort(const QString& name);

    bool connected() const;
    // true: open exclusively, configure, drop RTS and DTR, run afterOpen. A failure on the
    // way releases the port again and leaves the link closed.
    // false: run beforeClose, release. The port is released even when beforeClose throws
    // (a far end that has gone cannot switch lines); that error is thrown afterwards.
    // Setting the state the link already has does nothing.
    void setConnected(bool on);

    // A port without modem lines (a pseudo-terminal) takes these as done.
    void setRts(bool on);
    void setDtr(bool on);

    // Blocks until the bytes are handed over or 100 ms per byte + 1000 ms pass; returns the
    // count written.
    int write(const std::uint8_t* data, int count);
    // Blocks until count bytes arrived, 1000 ms passed or 100 ms passed after the last byte
    // that came (PortLimits); returns the count read (0: silence). Bytes that arrived earlier
    // are returned at once.
    int read(std::uint8_t* data, int count);

    // Returns once the far end has taken what was written (PortTransport::awaitDelivery):
    // at once on a local port.
    void awaitDelivery();
    // Nothing more goes to the device before the close, and count bytes are all that will
    // be read (PortTransport::lastExchange).
    void lastExchange(int count);

    // True when received bytes wait to be read (a read would return at once).
    bool inputWaiting();

    void purge(bool input, bool output);

    // The transport for a valid port name, not yet open; throws EComPort (OpenFailed) for an
    // invalid one, or when the network part cannot be loaded.
    static std::unique_ptr<PortTransport> transportFor(const PortName& port);

    // Handlers run right after open and right before close (the port is usable in both).
    std::function<void(ComPort&)> afterOpen;
    std::function<void(ComPort&)> beforeClose;
    // Asked while the link opens and purges (the host lookup, the connection, the Telnet
    // negotiation, the wait for a quiet line): true ends the open with TransferStopped,
    // nothing having reached the device. Empty: the open is never stopped.
    std::function<bool()> stopBeforeSending;

protected:
    using Line = PortTransport::Line;
    // Switches one modem line of the open port; returns 0 or the system's error number.
    // The only place the lines are touched, so a test can watch the order or fail a switch.
    virtual int switchLine(Line line, bool on);

private:
    void open();
    void close();
    void release();
    void setLine(Line line, bool on);
    PortTransport& openLink(const QString& reason);

    QString m_port = QStringLiteral("COM1");
    std::unique_ptr<PortTransport> m_link;
};
