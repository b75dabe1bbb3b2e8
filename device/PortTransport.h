#pragma once

#include <QDeadlineTimer>
#include <cstdint>
#include <functional>

// How ComPort reaches the device: a port of this machine or a serial device server on the
// network. ComPort keeps the contract (handlers, line order, errors); a transport only moves
// bytes and switches lines. All calls block; failures throw EComPort.
class PortTransport
{
public:
    enum class Line
    {
        Rts,
        Dtr
    };

    // Asked while the transport opens or purges; true: stop now, nothing sent.
    using StopCheck = std::function<bool()>;

    virtual ~PortTransport() = default;

    // Opens and sets 9600 baud 8N1, no flow control. A failure leaves the transport closed
    // and throws EComPort with the remedy line where one is known; stop (may be empty) is
    // asked while the open waits, and a true answer closes it and throws TransferStopped.
    virtual void open(const StopCheck& stop) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // 0 or the system's error number (ENOTTY: the port has no modem lines).
    virtual int switchLine(Line line, bool on) = 0;
    // As ComPort::write (PortLimits::writeTimeoutMs).
    virtual int write(const std::uint8_t* data, int count) = 0;
    // ComPort::read is made of these, and keeps the read's time-outs (PortLimits) for every
    // transport. takeReceived moves up to count bytes that have come into data without
    // waiting and returns how many; awaitInput waits until some have come or the deadline
    // passes (a plain time-out is no failure).
    virtual int takeReceived(std::uint8_t* data, int count) = 0;
    virtual void awaitInput(const QDeadlineTimer& deadline) = 0;
    // How much longer than PortLimits::ReadTimeoutMs a read may wait for its first byte (a
    // far network link: the time a lost segment takes to come again).
    virtual int readAllowanceMs() const { return 0; }
    // A read ended with fewer bytes than asked: a transport that can tell a silent device
    // from a lost link throws EComPort for the lost link here.
    virtual void readCameShort() {}
    virtual bool inputWaiting() = 0;
    // Waits until the far end has taken every byte written so far: on a network port, until
    // the server's host has acknowledged them, so a pause counted from then holds at the
    // device whatever the network delays. A link that stalls throws EComPort. A local port
    // has nothing to wait for.
    virtual void awaitDelivery() {}
    // Nothing more will be sent to the device in this session, and bytes more are all the
    // caller will read: a transport may begin to end the connection once they have come
    // (a network port saves the round trip of its close). A local port does nothing.
    virtual void lastExchange(int bytes) { static_cast<void>(bytes); }
    // Discards what the device sent so far and what has not left yet; stop as for open().
    virtual void purge(bool input, bool output, const StopCheck& stop) = 0;
};
