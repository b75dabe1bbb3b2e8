/*
 * Plays a Telnet serial server that misbehaves in the way m_kind says. Each connection runs
 * serve() on LoopbackServer's thread, which either floods the client through flood() or passes
 * data between client and device through relay(). In relay(), fromClient() strips and answers the
 * Telnet part of the input and returns what is meant for the device. The two counters are atomic
 * because tests read them while that thread writes them.
 */
#include "MisbehavingServer.h"

#include "LoopbackServer.h"

#include <QFile>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {
// WILL to DONT are the consecutive values 251 to 254, which lets fromClient() recognise a verb
// with a single comparison once IAC (255) is ruled out.
constexpr std::uint8_t Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251, Sb = 250, Se = 240,
                       Nop = 241, Binary = 0, ComPort = 44;

QByteArray bytes(std::initializer_list<std::uint8_t> list)
{
    QByteArray out;
    for (std::uint8_t b : list)
        out.append(char(b));
    return out;
}

// The server's agreement to what a client of RFC 2217 offers.
QByteArray agreement()
{
    return bytes({Iac, Do, ComPort, Iac, Do, Binary, Iac, Will, Binary});
}
} // namespace

MisbehavingServer::MisbehavingServer(Kind kind, QString devicePath, int delayMs)
    : m_kind(kind), m_devicePath(std::move(devicePath)), m_delayMs(delayMs),
      m_server(std::make_unique<LoopbackServer>([this](int client) {
          ++m_connections;
          serve(client);
      }))
{
    // serve() reaches the wake descriptor through m_server, so the thread must not run before the
    // constructor has set it.
    m_server->start();
}

QString MisbehavingServer::label(Kind kind)
{
    switch (kind) {
    case Kind::FloodNop:
        return QStringLiteral("IAC NOP without end");
    case Kind::AgreeThenFlood:
        return QStringLiteral("agrees, then IAC NOP without end");
    case Kind::EndlessSubnegotiation:
        return QStringLiteral("subnegotiation without end");
    case Kind::RefusesBinary:
        return QStringLiteral("refuses binary, NVT CR NUL");
    case Kind::SlowAgreement:
        return QStringLiteral("agrees late");
    }
    return {};
}

QString MisbehavingServer::portName() const
{
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_server->port());
}

// Adds to m_sent after each partial send, so bytesSent() counts what the socket accepted, even if
// a later send fails and the rest is dropped.
void MisbehavingServer::sendAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n =
            ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
        m_sent += n;
    }
}

void MisbehavingServer::serve(int client)
{
    // 2048 pairs make a chunk of 4096 bytes.
    QByteArray nops;
    for (int i = 0; i < 2048; ++i)
        nops += bytes({Iac, Nop});
    switch (m_kind) {
    case Kind::FloodNop:
        flood(client, {}, nops);
        break;
    case Kind::AgreeThenFlood:
        flood(client, agreement(), nops);
        break;
    case Kind::EndlessSubnegotiation:
        // The subnegotiation is opened once and not closed: the repeated chunk holds no IAC, so
        // the client sees a single value that keeps growing.
        flood(client, agreement() + bytes({Iac, Sb, ComPort, 107}), QByteArray(4096, 'A'));
        break;
    case Kind::RefusesBinary:
    case Kind::SlowAgreement:
        relay(client);
        break;
    }
}

// Sends start once, then chunk over and over, until the client closes, an error occurs or the
// server is to stop. Input is read and thrown away, which is also how a closed connection is
// noticed.
void MisbehavingServer::flood(int client, const QByteArray& start, const QByteArray& chunk)
{
    ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
    QByteArray pending = start;
    for (;;) {
        pollfd fds[2] = {{client, POLLIN | POLLOUT, 0}, {m_server->wakeFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[512];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            // The socket is non-blocking, so EAGAIN only means that there is nothing to read now;
            // 0 means that the client has closed.
            if (n == 0 || (n < 0 && errno != EAGAIN))
                return;
        }
        if (fds[0].revents & POLLOUT) {
            if (pending.isEmpty())
                pending = chunk;
            const ssize_t n = ::send(client, pending.constData(), size_t(pending.size()),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN)
                return;
            // What was not accepted stays in pending. If 1001 of 4096 bytes went out, the next
            // send begins with byte 1002, so an IAC NOP pair cut in two is still completed in
            // order.
            if (n > 0) {
                m_sent += n;
                pending.remove(0, n);
            }
        }
    }
}

void MisbehavingServer::relay(int client)
{
    // The device's port is opened for this connection, as ser2net does.
    const int device = m_devicePath.isEmpty() ? -1
                                              : ::open(QFile::encodeName(m_devicePath).constData(),
                                                       O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (device >= 0) {
        // Raw mode stops the terminal layer from echoing or translating bytes, so any change to
        // the data is the one made here.
        termios raw{};
        if (::tcgetattr(device, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(device, TCSANOW, &raw);
        }
    }
    m_state = State::Data;
    m_afterCr = false;
    const auto start = std::chrono::steady_clock::now();
    // The refusing kind offers COM-PORT at once and skips the delay; the slow kind stays silent
    // until m_delayMs has passed.
    bool agreed = m_kind == Kind::RefusesBinary;
    if (agreed)
        sendAll(client, bytes({Iac, Do, ComPort}));
    for (;;) {
        int timeout = -1;
        if (!agreed) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
            // The wait shrinks with every pass, so client traffic does not postpone the agreement.
            // With a delay of 500 ms and data arriving after 200 ms, the next poll waits 300 ms;
            // at 0 the agreement is sent and later polls wait without limit.
            timeout = int(std::max<qint64>(0, m_delayMs - waited));
            if (timeout == 0) {
                agreed = true;
                sendAll(client, agreement());
                timeout = -1;
            }
        }
        pollfd fds[3] = {{client, POLLIN, 0}, {m_server->wakeFd(), POLLIN, 0}, {device, POLLIN, 0}};
        // Without an open device only the first two entries are polled; the client's negotiation
        // is still handled, but its data goes nowhere.
        const int ready = ::poll(fds, device >= 0 ? 3 : 2, timeout);
        if (ready < 0 || (fds[1].revents & POLLIN))
            break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[512];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            const QByteArray data = fromClient(client, QByteArray(buffer, n), agreed);
            if (device >= 0 && !data.isEmpty())
                (void)!::write(device, data.constData(), size_t(data.size()));
        }
        if (device >= 0 && (fds[2].revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = ::read(device, buffer, sizeof buffer);
            QByteArray out;
            // A failed read gives -1, which leaves out empty. From the device, 0D FF becomes 0D 00
            // FF FF for the refusing kind and 0D FF FF for the slow one.
            for (ssize_t i = 0; i < n; ++i) {
                const auto b = std::uint8_t(buffer[i]);
                out.append(char(b));
                if (b == Iac)
                    out.append(char(Iac));
                else if (b == '\r' && m_kind == Kind::RefusesBinary)
                    out.append('\0'); // NVT: a bare CR travels as CR NUL
            }
            sendAll(client, out);
        }
    }
    if (device >= 0)
        ::close(device);
}

// The parser's state lives in members, so a command or a CR NUL pair may be split between two
// calls; relay() resets it for each connection. For the refusing kind, 41 0D 00 42 comes back as
// 41 0D 42.
QByteArray MisbehavingServer::fromClient(int client, const QByteArray& input, bool agreed)
{
    QByteArray data;
    const bool nvt = m_kind == Kind::RefusesBinary;
    for (const char c : input) {
        const auto b = std::uint8_t(c);
        switch (m_state) {
        case State::Data:
            if (b == Iac) {
                m_state = State::Iac;
                break;
            }
            // NVT: CR is followed by NUL or LF; the NUL is dropped.
            if (nvt && m_afterCr && b == 0) {
                m_afterCr = false;
                break;
            }
            m_afterCr = b == '\r';
            data.append(c);
            break;
        case State::Iac:
            if (b == Iac) {
                data.append(c);
                m_state = State::Data;
            } else if (b == Sb) {
                m_sub.clear();
                m_state = State::Sub;
            } else if (b >= Will) {
                m_verb = b;
                m_state = State::Verb;
            } else {
                m_state = State::Data;
            }
            break;
        case State::Verb:
            // Agreement comes by itself (once agreed); the refusing kind refuses binary mode.
            if (nvt && b == Binary && (m_verb == Will || m_verb == Do))
                sendAll(client, bytes({Iac, m_verb == Will ? Dont : Wont, Binary}));
            m_state = State::Data;
            break;
        case State::Sub:
            if (b == Iac)
                m_state = State::SubIac;
            else
                m_sub.append(c);
            break;
        case State::SubIac:
            if (b == Iac) {
                m_sub.append(c);
                m_state = State::Sub;
                break;
            }
            // A request completed before the agreement is dropped, not kept for later, so it gets
            // no answer.
            m_state = State::Data;
            // Requests are confirmed with the value asked for, once the server has agreed.
            if (agreed && m_sub.size() >= 2 && std::uint8_t(m_sub[0]) == ComPort) {
                QByteArray answer = bytes({Iac, Sb, ComPort, std::uint8_t(m_sub[1] + 100)});
                for (const char v : m_sub.mid(2)) {
                    answer.append(v);
                    if (std::uint8_t(v) == Iac)
                        answer.append(v);
                }
                sendAll(client, answer + bytes({Iac, Se}));
            }
            break;
        }
    }
    return data;
}
quint16 MisbehavingServer::tcpPort() const
{
    return m_server->port();
}

// Defined here because deleting m_server needs the full LoopbackServer type, which the header only
// declares.
MisbehavingServer::~MisbehavingServer() = default;
