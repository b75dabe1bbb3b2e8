#pragma once

#include "NetworkLock.h"
#include "OpenFailureAdvice.h"
#include "PortName.h"
#include "PortTransport.h"
#include "TelnetCodec.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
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
    // What the server speaks: raw TCP, or Telnet with RFC 2217. NetworkPlugin::transport
    // says which for each kind of port.
    enum class Protocol
    {
        Raw,
        Rfc2217
    };

    NetworkTransport(PortName name, Protocol protocol);
    ~NetworkTransport() override;

    void open(const StopCheck& stop) override;
    void close() override;
    bool isOpen() const override;
    int switchLine(Line line, bool on) override;
    int write(const std::uint8_t* data, int count) override;
    int takeReceived(std::uint8_t* data, int count) override;
    void awaitInput(const QDeadlineTimer& deadline) override;
    int readAllowanceMs() const override;
    // Tells a silent device from a stalled link (checkLinkAlive).
    void readCameShort() override;
    bool inputWaiting() override;
    void purge(bool input, bool output, const StopCheck& stop) override;
    // Until the server's host has acknowledged every byte written (the kernel's count of
    // unacknowledged bytes, TIOCOUTQ, is 0). Throws EComPort when it does not come within
    // AcknowledgeTimeoutMs: the link has stalled, and it is ended so that nothing follows.
    void awaitDelivery() override;
    // Raw TCP: once the bytes have come, the connection is half-closed at once, so the
    // server has let go of it by the time the operation closes (its round trip overlaps
    // the read's pauses). RFC 2217 switches the lines at the close: nothing changes there.
    void lastExchange(int bytes) override;

    // How long the server's host may take to acknowledge a byte before the link counts as
    // stalled: TCP resends a lost segment after its retransmission time-out, doubling it
    // each time; this covers four losses in a row (of the byte or of its acknowledgement)
    // on a link of 300 ms round trip. Calling a live but lossy link stalled would end a
    // write half way, so the wait errs on the long side.
    static constexpr int AcknowledgeTimeoutMs = 8000;
    // After a second of silence the kernel sends keep-alive probes, one a second, which the
    // server's host acknowledges while the link works. A read that heard nothing waits this
    // long for such a sign of life before it says that the link stalled rather than that
    // the device is silent.
    static constexpr int KeepAliveSeconds = 1;
    static constexpr int LifeSignTimeoutMs = 3000;
    // A read's time-out on a link of at least FarRoundTripMs round trip grows by TCP's
    // retransmission time-out (at most MaxRetransmissionAllowanceMs), so one lost segment of
    // the device's answer is not taken for its silence.
    static constexpr int FarRoundTripMs = 5;
    static constexpr int MaxRetransmissionAllowanceMs = 2000;

    // How long the host lookup may take before the name server counts as silent.
    static constexpr int LookupTimeoutMs = 3000;
    // How long a connection to one address may take before it counts as not answering, and
    // how long all the addresses of a name may take together: each is tried in turn, with
    // ConnectTimeoutMs or its even share of what is left of the bound when that is less.
    static constexpr int ConnectTimeoutMs = 3000;
    static constexpr int ConnectBoundMs = 9000;
    // How long an RFC 2217 server has to agree to COM-PORT-OPTION and binary mode: this
    // plus NegotiationRoundTrips round trips as the kernel measured them on the connection
    // (on a lossy link a lost offer is resent after a few of them), at most
    // MaxNegotiationTimeoutMs.
    static constexpr int NegotiationTimeoutMs = 2000;
    static constexpr int NegotiationRoundTrips = 10;
    static constexpr int MaxNegotiationTimeoutMs = 8000;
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
    static constexpr int OpenTimeoutMs = LookupTimeoutMs + ConnectBoundMs +
                                         MaxNegotiationTimeoutMs + ConfirmTimeoutMs +
                                         2 * PurgeTimeoutMs;

private:
    bool telnet() const { return m_protocol == Protocol::Rfc2217; }
    void connectToServer(const StopCheck& stop);
    // A connected descriptor, or -1 with the system's error; throws TransferStopped.
    int connectTo(const QHostAddress& address, const QDeadlineTimer& deadline,
                  const StopCheck& stop, int& error);
    void negotiate(const StopCheck& stop);
    // The agreement wait for this connection: it grows with the round trip measured.
    int negotiationTimeoutMs() const;
    void sendSettings();
    // Judges the answers to the line settings among answers (removing them); a refusal
    // fails the open.
    void judgeAnswers(QList<TelnetCodec::Answer>& answers);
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
    // The link stopped hearing from the server's host for ms: ended abortively, told as such.
    [[noreturn]] void stalled(const QString& reason, const QString& systemReason);
    // Ends the connection with a reset: whatever the kernel still holds for the server is
    // dropped instead of being sent on, however late (a plain close keeps resending it).
    void abortConnection();
    // Bytes written that the server's host has not acknowledged; 0 when not known.
    qint64 unacknowledged() const;
    // What a read adds to its time-out on a far link: TCP's present retransmission time-out
    // (0 on a local network).
    qint64 retransmissionAllowanceMs() const;
    // Milliseconds since the server's host last acknowledged anything; -1 when not known.
    qint64 sinceLastAcknowledgement() const;
    // A read heard nothing: returns when the server's host still answers (the device is
    // silent), throws EComPort when the link stalled.
    void checkLinkAlive(const QString& reason);
    // Telnet negotiation at the start of a raw connection: the server speaks RFC 2217.
    void checkForTelnet(const QByteArray& bytes, const QString& reason);
    void checkStop(const StopCheck& stop);
    // Half-closes the connection: all the operation still reads has come.
    void finishEarly();
    // What the server said before it ended a connection that never carried a byte (ser2net:
    // "Port already in use"); empty when it said nothing readable.
    QString lastWords() const;
    std::optional<QString> refusal(const TelnetCodec::Answer& answer) const;

    PortName m_name;
    Protocol m_protocol;
    std::unique_ptr<NetworkLock> m_lock;
    std::unique_ptr<QTcpSocket> m_socket;
    TelnetCodec m_codec;
    QByteArray m_data;        // received device bytes not yet read (at most PortLimits::BufferSize)
    QByteArray m_heard;       // the last bytes received before anything was sent
    bool m_sent = false;      // a byte has gone towards the device in this connection
    qint64 m_negotiation = 0; // Telnet bytes received before anything was sent
    QByteArray m_first;       // the first bytes the server sent on a raw connection
    QList<std::uint8_t> m_unconfirmed; // line settings the server has not answered yet
    qint64 m_awaited = -1;             // bytes still to come before the early half-close; -1: none
    bool m_finished = false;           // half-closed early: the server's end of it is no loss
    bool m_linesOffSent[2] = {false, false}; // RTS, DTR off went with the line settings
    std::uint8_t m_purgeSent = 0;            // the purge that went with them, until it is asked for
    qint64 m_handshakeMs = 0;                // how long the connection took: about a round trip
    QElapsedTimer m_sinceFirstSent;          // from the first byte towards the device
    QDeadlineTimer m_drained; // when the last bytes written have surely reached the device
};
