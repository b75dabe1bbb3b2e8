#pragma once

#include <QByteArray>
#include <QList>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// A serial device server of the tests' own on 127.0.0.1, written apart from the program's
// Telnet code: it logs the RFC 2217 requests and the data bytes a client sends, answers the
// requests (or not, or with other values), and can close a connection after some data. The
// real servers cannot show the requests: ser2net on a pseudo-terminal does not answer them.
class LoopbackServer;

class LoggingSerialServer
{
public:
    enum class Mode
    {
        Answer,          // confirms every request with the value asked for
        AnswerOtherBaud, // confirms, but the baud rate as 38400
        AnswerLongBaud,  // confirms, the baud rate with four more bytes after the value
        Silent,          // accepts and never sends anything
        CloseAfterData,  // closes the connection once closeAfter data bytes arrived
    };
    struct Request
    {
        std::uint8_t command;
        QByteArray value;
    };

    // telnet: RFC 2217 (else everything received is data).
    LoggingSerialServer(bool telnet, Mode mode, int closeAfter = 0);
    ~LoggingSerialServer();
    LoggingSerialServer(const LoggingSerialServer&) = delete;
    LoggingSerialServer& operator=(const LoggingSerialServer&) = delete;

    quint16 tcpPort() const;
    QString portName() const;

    QList<Request> requests() const;
    QByteArray data() const;
    int connections() const;
    // Waits until n requests were logged.
    bool waitForRequests(int n, int timeoutMs) const;

private:
    void serve(int client);
    void take(int client, std::uint8_t byte);
    void subnegotiation(int client);

    bool m_telnet;
    Mode m_mode;
    int m_closeAfter;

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
    bool m_close = false;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QList<Request> m_requests;
    QByteArray m_data;
    int m_connections = 0;
    // Last: its thread ends before anything it serves with goes.
    std::unique_ptr<LoopbackServer> m_server;
};
