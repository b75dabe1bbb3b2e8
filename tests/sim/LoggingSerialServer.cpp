/*
 * Records what clients send so that a test can read it while a connection is still being served.
 * LoopbackServer's thread calls serve(), which feeds received bytes one by one to take(); plain
 * data ends up in m_data, and a finished subnegotiation goes to subnegotiation(), which logs the
 * request and answers it. m_mutex guards the logs shared with the getters, and m_changed wakes
 * waitForRequests(). The parser's fields are used by the server's thread alone and need no lock.
 */
#include "LoggingSerialServer.h"

#include "LoopbackServer.h"

#include <QString>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr std::uint8_t Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251, Sb = 250, Se = 240,
                       Binary = 0, ComPort = 44;

// send() may take only part of the bytes, so the loop goes on from there. MSG_NOSIGNAL makes a
// closed peer an error return instead of a SIGPIPE; the rest is then dropped.
void sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}
} // namespace

LoggingSerialServer::LoggingSerialServer(bool telnet, Mode mode, int closeAfter)
    : m_telnet(telnet), m_mode(mode), m_closeAfter(closeAfter),
      m_server(std::make_unique<LoopbackServer>([this](int client) {
          {
              // The inner block releases the lock before serve() runs, because take() locks the
              // same non-recursive mutex.
              const std::lock_guard lock(m_mutex);
              ++m_connections;
          }
          serve(client);
      }))
{
    // serve() uses m_server, so the thread may start only once that pointer is set.
    m_server->start();
}

QString LoggingSerialServer::portName() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_telnet ? QStringLiteral("rfc2217") : QStringLiteral("socket"))
        .arg(m_server->port());
}

QList<LoggingSerialServer::Request> LoggingSerialServer::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray LoggingSerialServer::data() const
{
    const std::lock_guard lock(m_mutex);
    return m_data;
}

int LoggingSerialServer::connections() const
{
    const std::lock_guard lock(m_mutex);
    return m_connections;
}

bool LoggingSerialServer::waitForRequests(int n, int timeoutMs) const
{
    // Counts requests of all connections since construction; false means there were still fewer
    // than n at the timeout.
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= n; });
}

void LoggingSerialServer::serve(int client)
{
    m_state = State::Data;
    m_close = false;
    int dataInConnection = 0;
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {m_server->wakeFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        char buffer[512];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        if (m_mode == Mode::Silent)
            continue;
        for (ssize_t i = 0; i < n; ++i) {
            // Measuring the growth of m_data leaves Telnet commands out of the count. With
            // closeAfter 3 and five raw bytes received, the return comes after the third, and the
            // other two are not logged.
            const qsizetype before = data().size();
            take(client, std::uint8_t(buffer[i]));
            dataInConnection += int(data().size() - before);
            if (m_mode == Mode::CloseAfterData && dataInConnection >= m_closeAfter)
                return;
        }
    }
}

void LoggingSerialServer::take(int client, std::uint8_t byte)
{
    const auto keep = [this](std::uint8_t b) {
        const std::lock_guard lock(m_mutex);
        m_data.append(char(b));
        m_changed.notify_all();
    };
    if (!m_telnet) {
        keep(byte);
        return;
    }
    switch (m_state) {
    case State::Data:
        if (byte == Iac)
            m_state = State::Iac;
        else
            keep(byte);
        break;
    case State::Iac:
        if (byte == Iac) {
            keep(byte);
            m_state = State::Data;
        } else if (byte == Sb) {
            m_sub.clear();
            m_state = State::Sub;
        } else if (byte >= Will) {
            m_verb = byte;
            m_state = State::Verb;
        } else {
            m_state = State::Data;
        }
        break;
    case State::Verb: {
        // Agrees to binary mode and COM-PORT-OPTION, refuses the rest.
        const bool wanted = byte == Binary || byte == ComPort;
        // WILL 44 (FF FB 2C) gets DO 44 (FF FD 2C), but DO 44 gets WONT 44. WONT and DONT get no
        // reply.
        QByteArray answer(1, char(Iac));
        if (m_verb == Will)
            answer.append(char(wanted ? Do : Dont));
        else if (m_verb == Do)
            answer.append(char(byte == Binary ? Will : Wont));
        else
            answer.clear();
        if (!answer.isEmpty()) {
            answer.append(char(byte));
            sendAll(client, answer);
        }
        m_state = State::Data;
        break;
    }
    case State::Sub:
        if (byte == Iac)
            m_state = State::SubIac;
        else
            m_sub.append(char(byte));
        break;
    case State::SubIac:
        if (byte == Iac) {
            m_sub.append(char(byte));
            m_state = State::Sub;
        } else {
            subnegotiation(client);
            m_state = State::Data;
        }
        break;
    }
}

void LoggingSerialServer::subnegotiation(int client)
{
    // m_sub holds option, command and value. FF FA 2C 01 00 00 25 80 FF F0 asks for 9600 baud:
    // command 1 is logged with 00 00 25 80 and confirmed as command 101 (65 hex).
    if (m_sub.size() < 2 || std::uint8_t(m_sub[0]) != ComPort)
        return;
    const auto command = std::uint8_t(m_sub[1]);
    QByteArray value = m_sub.mid(2);
    {
        // Logged before the modes below change the value and before the answer goes out, so a
        // client that has its confirmation finds the request here.
        const std::lock_guard lock(m_mutex);
        m_requests.append({command, value});
        m_changed.notify_all();
    }
    if (command == 1 && m_mode == Mode::AnswerOtherBaud)
        value = QByteArray::fromHex("00009600"); // 38400
    if (command == 1 && m_mode == Mode::AnswerLongBaud)
        value += QByteArray::fromHex("00000000"); // as some servers do
    QByteArray answer;
    answer.append(char(Iac)).append(char(Sb)).append(char(ComPort)).append(char(command + 100));
    for (const char c : value) {
        answer.append(c);
        if (std::uint8_t(c) == Iac)
            answer.append(c);
    }
    answer.append(char(Iac)).append(char(Se));
    sendAll(client, answer);
}
quint16 LoggingSerialServer::tcpPort() const
{
    return m_server->port();
}

LoggingSerialServer::~LoggingSerialServer() = default;
