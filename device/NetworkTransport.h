#pragma once

#include "NetworkLock.h"
#include "OpenFailureAdvice.h"
#include "PortName.h"
#include "PortTransport.h"
#include "TelnetCodec.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <memory>
#include <optional>

class QHostAddress;
class QTcpSocket;

// A serial device server reached over TCP: raw (the server's line settings apply) or Telnet
// with RFC 2217 (binary mode both ways; the program sets the line, switches RTS and DTR and
// sends its purges as requests). The socket is used blocking, without an event loop, on the
// thread that runs the operation. Nagle's batching is off, so each paced byte leaves alone.
//
// It trusts no server: every wait has a deadline that holds whether or not bytes arrive, what
// it keeps of the server's bytes is bounded, nothing of RFC 2217 is sent before the server
// agreed to it, and a server that refuses binary mode fails the open before any command. One
// program at a time per server port on this machine (NetworkLock).
class NetworkTransport : public PortTransport
{
public:
    explicit NetworkTransport(PortName name);
    ~NetworkTransport() override;

    void open(const StopCheck& stop) override;
    void close() override;
    bool isOpen() const override;
    int switchLine(Line line, bool on) override;
    int write(const std::uint8_t* data, int count) override;
    int read(std::uint8_t* data, int count) override;
    bool inputWaiting() override;
    void purge(bool input, bool output, const StopCheck& stop) override;

    // How long the host lookup may take before the name server counts as silent.
    static constexpr int LookupTimeoutMs = 3000;
    // How long a connection may take before the server counts as not answering.
    static constexpr int ConnectTimeoutMs = 3000;
    // How long an RFC 2217 server has to agree to COM-PORT-OPTION and binary mode.
    static constexpr int NegotiationTimeoutMs = 2000;
    // How long the program waits for a server to confirm line settings; a server that does
    // not answer is not refusing (ser2net on a pseudo-terminal may apply them silently).
    static constexpr int ConfirmTimeoutMs = 1000;
    // How long a purge waits for the server's answer (RFC 2217), and then at most for the
    // line to fall quiet.
    static constexpr int PurgeTimeoutMs = 1000;
    // How long the line must stay quiet before the command. Bytes the device sent while
    // nobody listened reach the program only once the server has opened the device for this
    // connection, and ser2net holds device bytes up to 20 ms before it sends them.
    static constexpr int QuietMs = 50;
    // How long a close waits for the server to finish with the connection.
    static constexpr int CloseTimeoutMs = 1000;
    // How long after the last write a close waits before it ends the connection.
    static constexpr int DrainMs = 100;
    // How often a wait of the open asks whether to stop.
    static constexpr int StopPollMs = 50;
    // The most the socket keeps of what the server sends, per read.
    static constexpr qint64 SocketBufferSize = 64 * 1024;
    // The most Telnet negotiation a server may send before the first byte goes to the
    // device (ser2net sends under a hundred bytes).
    static constexpr int MaxNegotiationBytes = 4096;
    // The longest an open (with its purge: the server's answer, then a quiet line) can take
    // before it fails or goes on.
    static constexpr int OpenTimeoutMs = LookupTimeoutMs + ConnectTimeoutMs + NegotiationTimeoutMs +
                                         ConfirmTimeoutMs + 2 * PurgeTimeoutMs;

private:
    bool telnet() const { return m_name.kind() == PortName::Kind::Rfc2217; }
    void connectToServer(const StopCheck& stop);
    // A connected descriptor, or -1 with the system's error; throws TransferStopped.
    int connectTo(const QHostAddress& address, const QDeadlineTimer& deadline,
                  const StopCheck& stop, int& error);
    void negotiate(const StopCheck& stop);
    void setLine(const StopCheck& stop);
    void waitForQuiet(const StopCheck& stop);
    void purgeTelnet(std::uint8_t which, bool input, const StopCheck& stop);
    // Waits for bytes from the server until the deadline (asking stop every StopPollMs when
    // given); true when some arrived. A lost connection closes the link and throws EComPort
    // with the given reason.
    bool fetch(const QDeadlineTimer& deadline, const QString& reason, const StopCheck& stop = {});
    void take(const QByteArray& bytes, const QString& reason);
    void send(const QByteArray& bytes, const QString& reason, const QDeadlineTimer& deadline);
    [[noreturn]] void fail(const QString& reason, const QString& systemReason);
    [[noreturn]] void failOpen(const QString& systemReason, OpenFailureAdvice::Cause cause);
    [[noreturn]] void lost(const QString& reason);
    [[noreturn]] void stopped();
    void checkStop(const StopCheck& stop);
    // What the server said before it ended a connection that never carried a byte (ser2net:
    // "Port already in use"); empty when it said nothing readable.
    QString lastWords() const;
    std::optional<QString> refusal(const TelnetCodec::Answer& answer) const;

    PortName m_name;
    std::unique_ptr<NetworkLock> m_lock;
    std::unique_ptr<QTcpSocket> m_socket;
    TelnetCodec m_codec;
    QByteArray m_data;        // received device bytes not yet read (at most ComPort::BufferSize)
    QByteArray m_heard;       // the last bytes received before anything was sent
    bool m_sent = false;      // a byte has gone towards the device in this connection
    qint64 m_negotiation = 0; // Telnet bytes received before anything was sent
    QDeadlineTimer m_drained; // when the last bytes written have surely reached the device
};
