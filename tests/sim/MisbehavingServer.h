#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// Serial device servers on 127.0.0.1 that are wrong, slow or hostile, written apart from the
// program's Telnet code, one connection at a time. Those that stand in front of a device open
// its port (the simulated device's pseudo-terminal) for each connection, as ser2net does, and
// pass the data both ways.
class LoopbackServer;

class MisbehavingServer
{
public:
    enum class Kind
    {
        FloodNop,       // sends IAC NOP without end, never agrees to anything
        AgreeThenFlood, // agrees to COM-PORT-OPTION and binary mode, then IAC NOP without end
        EndlessSubnegotiation, // agrees, then IAC SB 2C 6B and data bytes without end
        RefusesBinary,         // agrees to COM-PORT-OPTION, refuses binary mode and applies the
                               // NVT rules: a NUL after CR is dropped on the way to the device,
                               // CR from the device is sent as CR NUL; passes the data on
        SlowAgreement,         // a well-behaved RFC 2217 server that agrees only after delayMs;
                               // passes the data on
    };

    // devicePath: the device's port, for the kinds that pass data on.
    explicit MisbehavingServer(Kind kind, QString devicePath = {}, int delayMs = 0);
    ~MisbehavingServer();
    MisbehavingServer(const MisbehavingServer&) = delete;
    MisbehavingServer& operator=(const MisbehavingServer&) = delete;

    static QString label(Kind kind);
    quint16 tcpPort() const;
    QString portName() const; // rfc2217://127.0.0.1:P
    int connections() const { return m_connections.load(); }
    // How many bytes the server has sent to its clients (a flood's size).
    qint64 bytesSent() const { return m_sent.load(); }

private:
    void serve(int client);
    void flood(int client, const QByteArray& start, const QByteArray& chunk);
    void relay(int client);
    // Takes the client's bytes: negotiation answered, data for the device returned.
    QByteArray fromClient(int client, const QByteArray& bytes, bool agreed);
    void sendAll(int fd, const QByteArray& bytes);

    Kind m_kind;
    QString m_devicePath;
    int m_delayMs;
    std::atomic_int m_connections{0};
    std::atomic<qint64> m_sent{0};

    // The Telnet parser of the relaying kinds (the server's thread only).
    enum class State
    {
        Data,
        Iac,
        Verb,
        Sub,
        SubIac
    };
    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    QByteArray m_sub;
    bool m_afterCr = false;
    // Last: its thread ends before anything it serves with goes.
    std::unique_ptr<LoopbackServer> m_server;
};
