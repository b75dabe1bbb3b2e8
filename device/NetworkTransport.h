#pragma once

#include "OpenFailureAdvice.h"
#include "PortName.h"
#include "PortTransport.h"
#include "TelnetCodec.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <memory>
#include <optional>

class QTcpSocket;

// A serial device server reached over TCP: raw (the server's line settings apply) or Telnet
// with RFC 2217 (binary mode both ways; the program sets the line, switches RTS and DTR and
// sends its purges as requests). The socket is used blocking, without an event loop, on the
// thread that runs the operation. Nagle's batching is off, so each paced byte leaves alone.
class NetworkTransport : public PortTransport
{
public:
    explicit NetworkTransport(PortName name);
    ~NetworkTransport() override;

    void open() override;
    void close() override;
    bool isOpen() const override;
    int switchLine(Line line, bool on) override;
    int write(const std::uint8_t* data, int count) override;
    int read(std::uint8_t* data, int count) override;
    bool inputWaiting() override;
    void purge(bool input, bool output) override;

    // How long a connection may take before the server counts as not answering.
    static constexpr int ConnectTimeoutMs = 3000;
    // How long the program waits for a server to confirm line settings; a server that does
    // not answer is not refusing (ser2net on a pseudo-terminal applies them silently).
    static constexpr int ConfirmTimeoutMs = 1000;
    // How long a close waits for the server to finish with the connection.
    static constexpr int CloseTimeoutMs = 1000;
    // How long after the last write a close waits before it ends the connection.
    static constexpr int DrainMs = 100;

private:
    bool telnet() const { return m_name.kind() == PortName::Kind::Rfc2217; }
    void connectToServer();
    void setLine();
    // Waits for bytes from the server until the deadline; false on a plain time-out.
    // A lost connection closes the link and throws EComPort with the given reason.
    bool fetch(const QDeadlineTimer& deadline, const QString& reason);
    void send(const QByteArray& bytes, const QString& reason, const QDeadlineTimer& deadline);
    [[noreturn]] void fail(const QString& reason, const QString& systemReason);
    [[noreturn]] void failOpen(const QString& systemReason, OpenFailureAdvice::Cause cause);
    std::optional<QString> refusal(const TelnetCodec::Answer& answer) const;

    PortName m_name;
    std::unique_ptr<QTcpSocket> m_socket;
    TelnetCodec m_codec;
    QByteArray m_data;        // received device bytes not yet read
    QDeadlineTimer m_drained; // when the last bytes written have surely reached the device
};
