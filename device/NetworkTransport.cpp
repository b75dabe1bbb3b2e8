#include "NetworkTransport.h"

#include "EComPort.h"
#include "HostLookup.h"
#include "PortLimits.h"
#include "TransferStopped.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("NetworkTransport", text);
}

constexpr std::uint32_t BaudRate = 9600;
constexpr std::uint8_t DataBits = 8;

// The settings the program asks for, in the order it asks.
struct Setting
{
    std::uint8_t command;
    QByteArray value;
};
QList<Setting> lineSettings()
{
    return {{TelnetCodec::SetBaudRate, TelnetCodec::baudRate(BaudRate)},
            {TelnetCodec::SetDataSize, QByteArray(1, char(DataBits))},
            {TelnetCodec::SetParity, QByteArray(1, char(TelnetCodec::ParityNone))},
            {TelnetCodec::SetStopSize, QByteArray(1, char(TelnetCodec::OneStopBit))},
            {TelnetCodec::SetControl, QByteArray(1, char(TelnetCodec::NoFlowControl))}};
}

qint64 remaining(const QDeadlineTimer& deadline)
{
    return std::max<qint64>(0, deadline.remainingTime());
}

// A socket address for connect(); its length, 0 when the address is of no kind we know.
socklen_t socketAddress(const QHostAddress& address, quint16 port, sockaddr_storage& storage)
{
    storage = {};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        return sizeof(sockaddr_in);
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        const QString scope = address.scopeId();
        if (!scope.isEmpty()) {
            bool numeric = false;
            const uint index = scope.toUInt(&numeric);
            in6->sin6_scope_id = numeric ? index : ::if_nametoindex(scope.toLatin1().constData());
        }
        return sizeof(sockaddr_in6);
    }
    return 0;
}
} // namespace

NetworkTransport::NetworkTransport(PortName name, Protocol protocol)
    : m_name(std::move(name)), m_protocol(protocol)
{
}

NetworkTransport::~NetworkTransport() = default;

bool NetworkTransport::isOpen() const
{
    return m_socket && (m_finished || m_socket->state() == QAbstractSocket::ConnectedState);
}

void NetworkTransport::lastExchange(int bytes)
{
    if (telnet() || m_finished)
        return;
    m_awaited = std::max<qint64>(0, bytes - m_data.size());
    if (m_awaited == 0)
        finishEarly();
}

void NetworkTransport::finishEarly()
{
    m_awaited = -1;
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    m_finished = true;
}

void NetworkTransport::open(const StopCheck& stop)
{
    m_data.clear();
    m_heard.clear();
    m_sent = false;
    m_negotiation = 0;
    m_first.clear();
    m_awaited = -1;
    m_finished = false;
    m_linesOffSent[0] = m_linesOffSent[1] = false;
    m_purgeSent = 0;
    m_codec = TelnetCodec();
    connectToServer(stop);
    if (telnet())
        negotiate(stop);
}

void NetworkTransport::checkStop(const StopCheck& stop)
{
    if (stop && stop())
        stopped();
}

void NetworkTransport::stopped()
{
    abortConnection();
    m_socket.reset();
    m_lock.reset();
    throw TransferStopped(TransferStopped::When::BeforeSending);
}

void NetworkTransport::connectToServer(const StopCheck& stop)
{
    // The worker thread runs no event loop, and the system's lookup has no time limit: the
    // lookup runs apart (HostLookup), the connection is waited for here.
    const HostLookup::Outcome found =
        HostLookup::lookUp(m_name.host(), LookupTimeoutMs, stop, StopPollMs);
    switch (found.result) {
    case HostLookup::Result::Found:
        break;
    case HostLookup::Result::Stopped:
        stopped();
    case HostLookup::Result::NoSuchHost:
        failOpen(found.text.isEmpty() ? tr("no such host") : found.text,
                 OpenFailureAdvice::Cause::HostNotFound);
    case HostLookup::Result::NameServerSilent:
        failOpen(found.text.isEmpty()
                     ? tr("the name server did not answer within %1 s").arg(LookupTimeoutMs / 1000)
                     : found.text,
                 OpenFailureAdvice::Cause::NameServerSilent);
    case HostLookup::Result::Failed:
        failOpen(found.text, OpenFailureAdvice::Cause::Unknown);
    }

    // Each address in turn, each with a deadline of its own, all within one bound: a first
    // address that drops every packet must not cost the others their chance.
    const QDeadlineTimer bound(ConnectBoundMs);
    QStringList tried;
    QList<int> errors;
    for (qsizetype i = 0; i < found.addresses.size(); ++i) {
        const QHostAddress& address = found.addresses[i];
        const qint64 left = remaining(bound);
        const auto share =
            int(std::min<qint64>(ConnectTimeoutMs, left / (found.addresses.size() - i)));
        const QString shown = address.protocol() == QAbstractSocket::IPv6Protocol
                                  ? QStringLiteral("[%1]").arg(address.toString())
                                  : address.toString();
        if (share <= 0) {
            tried << tr("%1: not tried, the time was up").arg(shown);
            errors << ETIMEDOUT;
            continue;
        }
        // The lock comes first: a server that lets a new client take the port over must never
        // see a second client from this machine.
        auto lock = std::make_unique<NetworkLock>(m_name.name(), address, m_name.tcpPort());
        int error = ECONNREFUSED;
        QElapsedTimer handshake;
        handshake.start();
        const int fd = connectTo(address, QDeadlineTimer(share), stop, error);
        m_handshakeMs = handshake.elapsed();
        if (fd < 0) {
            errors << error;
            tried << (error == ETIMEDOUT
                          ? tr("%1: no answer within %2 s")
                                .arg(shown)
                                .arg(double(share) / 1000.0, 0, 'g', 2)
                          : QStringLiteral("%1: %2").arg(shown, qt_error_string(error)));
            continue;
        }
        m_socket = std::make_unique<QTcpSocket>();
        // Whatever the server sends, the socket keeps at most this much between two reads.
        m_socket->setReadBufferSize(SocketBufferSize);
        if (!m_socket->setSocketDescriptor(fd, QAbstractSocket::ConnectedState)) {
            ::close(fd);
            failOpen(m_socket->errorString(), OpenFailureAdvice::Cause::Unknown);
        }
        m_lock = std::move(lock);
        // Each paced byte must leave on its own; Nagle would hold it back for the next one.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        // Probes after a second of silence, one a second: their acknowledgements tell a
        // silent device from a stalled link. Enough of them that the kernel never ends the
        // connection before the program has decided.
        const int idle = KeepAliveSeconds, count = 30;
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &idle, sizeof idle);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
        return;
    }
    const int error = errors.contains(ECONNREFUSED) ? ECONNREFUSED
                      : errors.isEmpty()            ? ECONNREFUSED
                                                    : errors.last();
    // With several addresses the operator learns what each said.
    const QString each = tried.join(QStringLiteral("; "));
    const bool several = found.addresses.size() > 1;
    switch (error) {
    case ETIMEDOUT:
        failOpen(several ? each
                         : tr("no answer from %1 within %2 s")
                               .arg(m_name.address())
                               .arg(ConnectTimeoutMs / 1000),
                 OpenFailureAdvice::Cause::NoAnswer);
    case ECONNREFUSED:
        failOpen(several ? each : qt_error_string(error), OpenFailureAdvice::Cause::NothingListens);
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
        failOpen(several ? each : qt_error_string(error), OpenFailureAdvice::Cause::NoAnswer);
    default:
        failOpen(several ? each : qt_error_string(error), OpenFailureAdvice::Cause::Unknown);
    }
}

int NetworkTransport::connectTo(const QHostAddress& address, const QDeadlineTimer& deadline,
                                const StopCheck& stop, int& error)
{
    sockaddr_storage storage{};
    const socklen_t length = socketAddress(address, m_name.tcpPort(), storage);
    if (length == 0) {
        error = EAFNOSUPPORT;
        return -1;
    }
    int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Out of descriptors (other stations of a fleet hold them): wait for one to come free
    // rather than fail at once.
    while (fd < 0 && (errno == EMFILE || errno == ENFILE) && !deadline.hasExpired()) {
        if (stop && stop())
            stopped();
        QThread::msleep(quint64(std::min<qint64>(remaining(deadline), StopPollMs)));
        fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length) == 0)
        return fd;
    if (errno != EINPROGRESS) {
        error = errno;
        ::close(fd);
        return -1;
    }
    for (;;) {
        if (stop && stop()) {
            ::close(fd);
            stopped();
        }
        if (deadline.hasExpired()) {
            error = ETIMEDOUT;
            ::close(fd);
            return -1;
        }
        pollfd pending{fd, POLLOUT, 0};
        const int ready =
            ::poll(&pending, 1, int(std::min<qint64>(remaining(deadline), StopPollMs)));
        if (ready <= 0)
            continue; // a time slice over, or a signal (Ctrl+C is asked about above)
        int result = 0;
        socklen_t size = sizeof result;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0)
            result = errno;
        if (result == 0)
            return fd;
        error = result;
        ::close(fd);
        return -1;
    }
}

int NetworkTransport::negotiationTimeoutMs() const
{
    // The kernel's smoothed round trip, measured from the connection's handshake on.
    const int fd = m_socket ? int(m_socket->socketDescriptor()) : -1;
    tcp_info info{};
    socklen_t size = sizeof info;
    qint64 rttMs = 0;
    if (fd >= 0 && ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
        rttMs = qint64(info.tcpi_rtt) / 1000;
    return int(std::clamp<qint64>(NegotiationTimeoutMs + NegotiationRoundTrips * rttMs,
                                  NegotiationTimeoutMs, MaxNegotiationTimeoutMs));
}

void NetworkTransport::negotiate(const StopCheck& stop)
{
    // Binary mode both ways and COM-PORT-OPTION are offered; nothing of RFC 2217 goes out
    // before the server has agreed (a raw server would hand it to the device's line), and
    // nothing at all before binary mode holds both ways (without it a server may apply the
    // NVT rules and drop a NUL after a CR). The line settings go out as soon as the server
    // agreed to COM-PORT-OPTION, so their answers come with the rest of the negotiation.
    const int timeoutMs = negotiationTimeoutMs();
    const QDeadlineTimer deadline(timeoutMs);
    const QString seconds = QString::number(double(timeoutMs) / 1000.0, 'f', 1);
    send(m_codec.opening(), EComPort::OpenFailed, deadline);
    bool settingsSent = false;
    for (;;) {
        if (m_codec.comPortAgreed() == TelnetCodec::Agreement::No)
            failOpen(tr("the server refused COM-PORT-OPTION"),
                     OpenFailureAdvice::Cause::NotRfc2217);
        if (m_codec.binaryAgreed() == TelnetCodec::Agreement::No)
            failOpen(tr("the server refuses binary transfers"),
                     OpenFailureAdvice::Cause::BinaryRefused);
        if (m_codec.comPortAgreed() == TelnetCodec::Agreement::Yes && !settingsSent) {
            sendSettings();
            settingsSent = true;
        }
        if (m_codec.comPortAgreed() == TelnetCodec::Agreement::Yes &&
            m_codec.binaryAgreed() == TelnetCodec::Agreement::Yes)
            return;
        if (deadline.hasExpired()) {
            if (m_codec.comPortAgreed() == TelnetCodec::Agreement::Unknown) {
                // Nothing came back at all: a raw port says nothing to Telnet, and neither
                // does a link that is down.
                if (unacknowledged() > 0)
                    failOpen(tr("the network link stalled: the server's host acknowledged "
                                "nothing of the RFC 2217 offer within %1 s")
                                 .arg(seconds),
                             OpenFailureAdvice::Cause::NoTelnetAnswer);
                failOpen(tr("no answer to the RFC 2217 offer within %1 s").arg(seconds),
                         OpenFailureAdvice::Cause::NoTelnetAnswer);
            }
            failOpen(tr("the server did not agree to binary transfers within %1 s").arg(seconds),
                     OpenFailureAdvice::Cause::BinaryRefused);
        }
        fetch(deadline, EComPort::OpenFailed, stop);
    }
}

void NetworkTransport::sendSettings()
{
    // Not waited for here: the answers are judged as they come, at the latest when the
    // server has answered the purge that follows them (servers answer in order), so the
    // whole set-up costs one round trip after the agreement.
    QByteArray requests;
    const QList<Setting> settings = lineSettings();
    m_unconfirmed.clear();
    for (const Setting& setting : settings) {
        requests += TelnetCodec::request(setting.command, setting.value);
        m_unconfirmed.append(setting.command);
    }
    // What every open does next goes with them: both lines off (ComPort, before anything
    // else), then the purge of both directions (the NUV link's first step), in that order.
    // When the program asks for them they are in flight already, and the purge's answer,
    // which the server sends after all the others, is the one wait of the set-up.
    requests += TelnetCodec::request(TelnetCodec::SetControl, TelnetCodec::RtsOff);
    requests += TelnetCodec::request(TelnetCodec::SetControl, TelnetCodec::DtrOff);
    requests += TelnetCodec::request(TelnetCodec::PurgeData, TelnetCodec::PurgeBoth);
    m_linesOffSent[0] = m_linesOffSent[1] = true;
    m_purgeSent = TelnetCodec::PurgeBoth;
    send(requests, EComPort::OpenFailed, QDeadlineTimer(ConfirmTimeoutMs));
}

void NetworkTransport::judgeAnswers(QList<TelnetCodec::Answer>& answers)
{
    // Each answer to a setting is matched to the first request of its command still open;
    // answers to the lines' switches (SET-CONTROL too) come after those and are not judged.
    for (qsizetype i = 0; i < answers.size();) {
        const qsizetype open = m_unconfirmed.indexOf(answers[i].command);
        if (open < 0) {
            ++i;
            continue;
        }
        m_unconfirmed.remove(open);
        if (const auto refused = refusal(answers[i]))
            failOpen(*refused, OpenFailureAdvice::Cause::SettingsRefused);
        answers.remove(i);
    }
}

std::optional<QString> NetworkTransport::refusal(const TelnetCodec::Answer& answer) const
{
    // Judged by the value: some servers send more bytes after it.
    const auto byte = [&answer] {
        return answer.value.isEmpty() ? -1 : int(std::uint8_t(answer.value[0]));
    };
    switch (answer.command) {
    case TelnetCodec::SetBaudRate: {
        if (answer.value.size() < 4)
            return tr("the server answered the baud rate with %1 bytes").arg(answer.value.size());
        const auto* v = reinterpret_cast<const std::uint8_t*>(answer.value.constData());
        const std::uint32_t baud =
            std::uint32_t(v[0]) << 24 | std::uint32_t(v[1]) << 16 | std::uint32_t(v[2]) << 8 | v[3];
        if (baud != BaudRate)
            return tr("the server answered %1 baud instead of %2").arg(baud).arg(BaudRate);
        return std::nullopt;
    }
    case TelnetCodec::SetDataSize:
        if (byte() != DataBits)
            return tr("the server answered %1 data bits instead of %2").arg(byte()).arg(DataBits);
        return std::nullopt;
    case TelnetCodec::SetParity:
        if (byte() != TelnetCodec::ParityNone)
            return tr("the server answered parity %1 instead of %2 (none)")
                .arg(byte())
                .arg(TelnetCodec::ParityNone);
        return std::nullopt;
    case TelnetCodec::SetStopSize:
        if (byte() != TelnetCodec::OneStopBit)
            return tr("the server answered stop size %1 instead of %2 (1 stop bit)")
                .arg(byte())
                .arg(TelnetCodec::OneStopBit);
        return std::nullopt;
    case TelnetCodec::SetControl:
        if (byte() != TelnetCodec::NoFlowControl)
            return tr("the server answered flow control %1 instead of %2 (none)")
                .arg(byte())
                .arg(TelnetCodec::NoFlowControl);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void NetworkTransport::close()
{
    if (m_socket) {
        // Only a connection that carried bytes to the device has any to lose.
        if (m_finished) {
            // Half-closed already: wait for what is left of the server's end of it.
            const QDeadlineTimer deadline(CloseTimeoutMs);
            while (m_socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
                m_socket->waitForReadyRead(int(remaining(deadline)));
                m_socket->readAll();
            }
        } else if (m_sent && m_socket->state() == QAbstractSocket::ConnectedState &&
                   m_socket->bytesToWrite() == 0) {
            // ser2net drops bytes it has taken from the network but not yet written to the
            // device when the connection ends: give the last ones time to get there (a clock
            // frame is written right before the close).
            if (!m_drained.hasExpired())
                QThread::msleep(quint64(remaining(m_drained)));
            // Say we are done and wait for the server to finish: it writes what it still
            // holds to the device and lets go of it, so the next operation's connection finds
            // the device free and no byte of this one is lost (ser2net, socat drop a
            // connection's data when the next one takes over).
            ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
            const QDeadlineTimer deadline(CloseTimeoutMs);
            while (m_socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
                m_socket->waitForReadyRead(int(remaining(deadline)));
                m_socket->readAll();
            }
        }
        // What the server's host has not taken by now must not reach the device later.
        if (m_socket->state() == QAbstractSocket::ConnectedState &&
            (m_socket->bytesToWrite() > 0 || unacknowledged() > 0))
            abortConnection();
        m_socket->abort();
        m_socket.reset();
    }
    m_lock.reset();
}

void NetworkTransport::abortConnection()
{
    if (!m_socket)
        return;
    const int fd = int(m_socket->socketDescriptor());
    if (fd >= 0) {
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    m_socket->abort();
}

qint64 NetworkTransport::unacknowledged() const
{
    const int fd = m_socket ? int(m_socket->socketDescriptor()) : -1;
    int pending = 0;
    if (fd < 0 || ::ioctl(fd, TIOCOUTQ, &pending) != 0)
        return 0;
    return pending;
}

qint64 NetworkTransport::retransmissionAllowanceMs() const
{
    const int fd = m_socket ? int(m_socket->socketDescriptor()) : -1;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return 0;
    // A local network (round trips under FarRoundTripMs) keeps the plain time-out.
    if (qint64(info.tcpi_rtt) < FarRoundTripMs * 1000)
        return 0;
    return std::min<qint64>(qint64(info.tcpi_rto) / 1000, MaxRetransmissionAllowanceMs);
}

qint64 NetworkTransport::sinceLastAcknowledgement() const
{
    const int fd = m_socket ? int(m_socket->socketDescriptor()) : -1;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return -1;
    return info.tcpi_last_ack_recv;
}

void NetworkTransport::stalled(const QString& reason, const QString& systemReason)
{
    abortConnection();
    m_lock.reset();
    throw EComPort(reason, systemReason,
                   tr("Check the network link to the server (ping it, or nc -v HOST PORT), "
                      "then try again."));
}

void NetworkTransport::awaitDelivery()
{
    if (!isOpen())
        lost(EComPort::WriteFailed);
    // The acknowledgement comes within a millisecond on a local network and after a round
    // trip on a far one: ask often at first, then less.
    const QDeadlineTimer deadline(AcknowledgeTimeoutMs);
    auto step = std::chrono::microseconds(50);
    while (m_socket->bytesToWrite() > 0 || unacknowledged() > 0) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            lost(EComPort::WriteFailed);
        if (deadline.hasExpired())
            stalled(EComPort::WriteFailed,
                    tr("the network link stalled: the server's host acknowledged nothing for "
                       "%1 s")
                        .arg(AcknowledgeTimeoutMs / 1000));
        if (m_socket->bytesToWrite() > 0)
            m_socket->waitForBytesWritten(int(std::min<qint64>(remaining(deadline), 5)));
        else
            std::this_thread::sleep_for(step);
        // What the server says meanwhile is taken as it comes (its time of arrival tells
        // a Telnet server's greeting from the device's answer).
        fetch(QDeadlineTimer(0), EComPort::WriteFailed);
        // At most a millisecond late: the pause that follows counts from here.
        step = std::min(step * 2, std::chrono::microseconds(1000));
    }
    // A reset from the server empties the queue too: that is no delivery.
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(int(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
        info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT) {
        fetch(QDeadlineTimer(0), EComPort::WriteFailed);
        lost(EComPort::WriteFailed);
    }
}

void NetworkTransport::checkLinkAlive(const QString& reason)
{
    // Silence from the device, or from the network? While the link works, the server's host
    // acknowledges the keep-alive probes that begin after a second of silence; data from the
    // device would count as well. A sign of life is anything acknowledged from shortly
    // before this check on (the last byte heard came a second before it).
    constexpr qint64 Slack = 300;
    QElapsedTimer waited;
    waited.start();
    const QDeadlineTimer deadline(LifeSignTimeoutMs);
    for (;;) {
        const qint64 since = sinceLastAcknowledgement();
        if (since < 0 || since <= waited.elapsed() + Slack)
            return;
        if (deadline.hasExpired())
            stalled(reason, tr("the network link stalled: nothing came from the server's host "
                               "for %1 s")
                                .arg((since + 500) / 1000));
        fetch(QDeadlineTimer(std::min<qint64>(remaining(deadline), 20)), reason);
    }
}

void NetworkTransport::checkForTelnet(const QByteArray& bytes, const QString& reason)
{
    // A Telnet server opens with its negotiation (ser2net's telnet accepter sends DO
    // COM-PORT-OPTION at once): IAC and a verb as the first bytes of the connection. On a
    // raw port those bytes would be device data, and what the program sends would lose
    // every 0xFF to the Telnet layer.
    if (m_first.size() >= 2)
        return;
    // Bytes that came sooner after the first byte sent than most of a round trip were on
    // their way before the server saw it: no answer of the device. Later ones may be one,
    // whatever their values, and are not judged.
    if (m_sent && m_sinceFirstSent.elapsed() >= m_handshakeMs * 8 / 10) {
        m_first = QByteArray(2, '\0');
        return;
    }
    m_first += bytes.left(2 - m_first.size());
    if (m_first.size() < 2 || std::uint8_t(m_first[0]) != TelnetCodec::Iac)
        return;
    const auto verb = std::uint8_t(m_first[1]);
    if (verb < TelnetCodec::Sb || verb > TelnetCodec::Dont)
        return;
    const QString why = tr("the server sent Telnet negotiation on a raw port");
    const OpenFailureAdvice advice;
    const QString remedy = advice.remedy(OpenFailureAdvice::Cause::TelnetServer, m_name.name());
    if (!m_sent) {
        close();
        throw EComPort(EComPort::OpenFailed, why, remedy);
    }
    abortConnection();
    m_lock.reset();
    throw EComPort(reason, why, remedy);
}

void NetworkTransport::fail(const QString& reason, const QString& systemReason)
{
    // A connection that failed once is not used again: the operation ends, the link is closed
    // (nothing it still holds is sent on) and the port is free for the next one.
    abortConnection();
    m_lock.reset();
    throw EComPort(reason, systemReason);
}

void NetworkTransport::failOpen(const QString& systemReason, OpenFailureAdvice::Cause cause)
{
    close();
    const OpenFailureAdvice advice;
    throw EComPort(EComPort::OpenFailed, systemReason, advice.remedy(cause, m_name.name()));
}

QString NetworkTransport::lastWords() const
{
    // The trailing line of text, without the bytes a device may have sent before it.
    QByteArray text = m_heard;
    while (!text.isEmpty() && (text.back() == '\r' || text.back() == '\n'))
        text.chop(1);
    qsizetype start = text.size();
    while (start > 0 && text[start - 1] >= ' ' && text[start - 1] <= '~')
        --start;
    const QString words = QString::fromLatin1(text.mid(start)).simplified();
    return words.size() >= 4 ? words : QString();
}

void NetworkTransport::lost(const QString& reason)
{
    // What the server sent before it went may still wait in the socket (its last words).
    if (m_socket)
        take(m_socket->readAll(), reason);
    const bool ended = m_socket && m_socket->error() == QAbstractSocket::RemoteHostClosedError;
    if (!m_sent) {
        // Nothing went to the device: the server would not have this connection, which is
        // what ser2net does with a second client.
        const QString words = lastWords();
        const QString why = !ended ? (m_socket ? m_socket->errorString() : tr("Port not open"))
                            : words.isEmpty()
                                ? tr("the server ended the connection at once")
                                : tr("the server said \"%1\" and ended the connection").arg(words);
        failOpen(why,
                 ended ? OpenFailureAdvice::Cause::ServerEnded : OpenFailureAdvice::Cause::Unknown);
    }
    fail(reason, ended ? tr("the server ended the connection: another client may have taken "
                            "the port over (ser2net's kickolduser)")
                       : (m_socket ? m_socket->errorString() : tr("Port not open")));
}

bool NetworkTransport::fetch(const QDeadlineTimer& deadline, const QString& reason,
                             const StopCheck& stop)
{
    if (m_finished) {
        // All that was awaited has come; the server's close is expected, not a loss.
        take(m_socket->readAll(), reason);
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            QThread::msleep(quint64(std::min<qint64>(remaining(deadline), StopPollMs)));
            return false;
        }
        const bool arrived = m_socket->waitForReadyRead(int(remaining(deadline)));
        take(m_socket->readAll(), reason);
        return arrived;
    }
    if (!isOpen())
        lost(reason);
    checkStop(stop);
    bool arrived = m_socket->bytesAvailable() > 0;
    if (!arrived) {
        qint64 wait = remaining(deadline);
        if (stop)
            wait = std::min<qint64>(wait, StopPollMs);
        arrived = m_socket->waitForReadyRead(int(wait));
    }
    take(m_socket->readAll(), reason);
    if (!arrived && m_socket->state() != QAbstractSocket::ConnectedState)
        lost(reason);
    return arrived;
}

void NetworkTransport::take(const QByteArray& bytes, const QString& reason)
{
    QByteArray data;
    if (telnet()) {
        m_codec.feed(bytes, data);
        if (!m_sent)
            m_negotiation += bytes.size() - data.size();
        const QByteArray replies = m_codec.takeReplies();
        if (!replies.isEmpty() && isOpen())
            send(replies, reason, QDeadlineTimer(PortLimits::WriteTimeoutMs));
        auto cause = OpenFailureAdvice::Cause::ServerMisbehaves;
        QString trouble;
        if (m_codec.broken()) {
            trouble = tr("the server sent a Telnet subnegotiation longer than %1 bytes")
                          .arg(TelnetCodec::MaxSubnegotiation);
        } else if (m_negotiation > MaxNegotiationBytes) {
            trouble = tr("the server sent more than %1 bytes of Telnet negotiation")
                          .arg(MaxNegotiationBytes);
        } else if (m_codec.binaryAgreed() == TelnetCodec::Agreement::No) {
            trouble = tr("the server refuses binary transfers");
            cause = OpenFailureAdvice::Cause::BinaryRefused;
        }
        if (!trouble.isEmpty()) {
            if (!m_sent)
                failOpen(trouble, cause);
            fail(reason, trouble);
        }
    } else {
        checkForTelnet(bytes, reason);
        data = bytes;
    }
    if (!m_sent) {
        m_heard += data.right(120);
        m_heard = m_heard.right(120);
    }
    // As a full adapter buffer does: what does not fit is lost, and a transfer then fails
    // on its comparison, while no server can make the program keep more.
    m_data += data.left(std::max<qsizetype>(0, PortLimits::BufferSize - m_data.size()));
    if (m_awaited > 0) {
        m_awaited = std::max<qint64>(0, m_awaited - data.size());
        if (m_awaited == 0)
            finishEarly();
    }
}

void NetworkTransport::send(const QByteArray& bytes, const QString& reason,
                            const QDeadlineTimer& deadline)
{
    if (!isOpen() || m_socket->write(bytes) != bytes.size())
        lost(reason);
    while (m_socket->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!m_socket->waitForBytesWritten(int(remaining(deadline))) &&
            m_socket->state() != QAbstractSocket::ConnectedState)
            lost(reason);
    }
}

int NetworkTransport::switchLine(Line line, bool on)
{
    if (!telnet())
        return ENOTTY; // raw TCP carries no modem lines
    bool& sent = m_linesOffSent[line == Line::Rts ? 0 : 1];
    if (!on && sent) {
        sent = false; // went with the line settings
        return 0;
    }
    m_linesOffSent[0] = m_linesOffSent[1] = false;
    const std::uint8_t value = line == Line::Rts ? (on ? TelnetCodec::RtsOn : TelnetCodec::RtsOff)
                                                 : (on ? TelnetCodec::DtrOn : TelnetCodec::DtrOff);
    send(TelnetCodec::request(TelnetCodec::SetControl, value), EComPort::LineFailed,
         QDeadlineTimer(PortLimits::WriteTimeoutMs));
    return 0;
}

int NetworkTransport::write(const std::uint8_t* data, int count)
{
    // A connection the server has closed must fail the write now, not some bytes later:
    // look at what came in first.
    fetch(QDeadlineTimer(0), EComPort::WriteFailed);
    const QByteArray bytes = telnet() ? TelnetCodec::escaped(data, count)
                                      : QByteArray(reinterpret_cast<const char*>(data), count);
    const int timeoutMs = PortLimits::writeTimeoutMs(count);
    if (!m_sent)
        m_sinceFirstSent.start();
    m_sent = true;
    send(bytes, EComPort::WriteFailed, QDeadlineTimer(timeoutMs));
    m_drained.setRemainingTime(DrainMs);
    // What did not leave in time must not follow with the next byte: the link ends.
    if (m_socket->bytesToWrite() > 0)
        fail(EComPort::WriteFailed, tr("the server took no data for %1 ms").arg(timeoutMs));
    return count;
}

int NetworkTransport::takeReceived(std::uint8_t* data, int count)
{
    // Waiting for the last bytes of the session: take in at once what has come, so the
    // half-close is not put off until the buffered ones are read.
    if (m_awaited > 0)
        fetch(QDeadlineTimer(0), EComPort::ReadFailed);
    const int n = int(std::min<qsizetype>(m_data.size(), count));
    std::copy_n(reinterpret_cast<const std::uint8_t*>(m_data.constData()), n, data);
    m_data.remove(0, n);
    return n;
}

void NetworkTransport::awaitInput(const QDeadlineTimer& deadline)
{
    fetch(deadline, EComPort::ReadFailed);
}

int NetworkTransport::readAllowanceMs() const
{
    // On a far link a lost segment of the device's answer comes again only after TCP's
    // retransmission time-out: that much lateness is the network's, not the device's silence.
    return int(retransmissionAllowanceMs());
}

void NetworkTransport::readCameShort()
{
    if (!m_finished)
        checkLinkAlive(EComPort::ReadFailed);
}

bool NetworkTransport::inputWaiting()
{
    if (m_data.isEmpty())
        fetch(QDeadlineTimer(0), EComPort::ReadFailed);
    return !m_data.isEmpty();
}

void NetworkTransport::purge(bool input, bool output, const StopCheck& stop)
{
    if (telnet()) {
        const std::uint8_t which = input && output ? TelnetCodec::PurgeBoth
                                   : input         ? TelnetCodec::PurgeReceive
                                                   : TelnetCodec::PurgeTransmit;
        purgeTelnet(which, input, stop);
    }
    if (input)
        waitForQuiet(stop);
}

void NetworkTransport::purgeTelnet(std::uint8_t which, bool input, const StopCheck& stop)
{
    // The server answers once it has purged: what came before the answer is stale.
    const QDeadlineTimer deadline(PurgeTimeoutMs);
    if (m_purgeSent != which)
        send(TelnetCodec::request(TelnetCodec::PurgeData, which), EComPort::PurgeFailed, deadline);
    m_purgeSent = 0;
    for (;;) {
        QList<TelnetCodec::Answer> answers = m_codec.takeAnswers();
        if (!m_sent)
            judgeAnswers(answers);
        const bool answered =
            std::any_of(answers.begin(), answers.end(), [](const TelnetCodec::Answer& answer) {
                return answer.command == TelnetCodec::PurgeData;
            });
        if (input)
            m_data.clear();
        if (answered || deadline.hasExpired())
            return;
        fetch(deadline, EComPort::PurgeFailed, stop);
    }
}

void NetworkTransport::waitForQuiet(const StopCheck& stop)
{
    // What arrives is discarded until the line has been quiet for a moment. The server opens
    // the device only for this connection, so bytes the device sent while nobody listened
    // come some milliseconds after the connection, and ser2net holds what it reads from the
    // device for up to 20 ms to send it in one piece, after its answer to a purge too.
    const QDeadlineTimer bound(PurgeTimeoutMs);
    QDeadlineTimer quiet(QuietMs);
    while (!quiet.hasExpired() && !bound.hasExpired()) {
        if (fetch(std::min(quiet, bound), EComPort::PurgeFailed, stop))
            quiet.setRemainingTime(QuietMs);
        m_data.clear();
    }
    m_data.clear();
}
