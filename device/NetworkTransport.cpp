#include "NetworkTransport.h"

#include "ComPort.h"
#include "EComPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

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

OpenFailureAdvice::Cause causeOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return OpenFailureAdvice::Cause::HostNotFound;
    case QAbstractSocket::ConnectionRefusedError:
        return OpenFailureAdvice::Cause::NothingListens;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
        return OpenFailureAdvice::Cause::NoAnswer;
    default:
        return OpenFailureAdvice::Cause::Unknown;
    }
}
} // namespace

NetworkTransport::NetworkTransport(PortName name) : m_name(std::move(name)) {}

NetworkTransport::~NetworkTransport() = default;

bool NetworkTransport::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void NetworkTransport::open()
{
    connectToServer();
    if (telnet())
        setLine();
}

void NetworkTransport::connectToServer()
{
    m_socket = std::make_unique<QTcpSocket>();
    m_data.clear();
    m_codec = TelnetCodec();
    // The transfer's worker thread runs no event loop: the lookup and the connection are
    // waited for here.
    m_socket->connectToHost(m_name.host(), m_name.tcpPort());
    if (!m_socket->waitForConnected(ConnectTimeoutMs)) {
        const auto error = m_socket->error();
        const QString text = error == QAbstractSocket::SocketTimeoutError
                                 ? tr("no answer from %1 within %2 s")
                                       .arg(m_name.address())
                                       .arg(ConnectTimeoutMs / 1000)
                                 : m_socket->errorString();
        failOpen(text, causeOf(error));
    }
    // Each paced byte must leave on its own; Nagle would hold it back for the next one.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
}

void NetworkTransport::setLine()
{
    const QDeadlineTimer agreement(ConfirmTimeoutMs);
    send(m_codec.opening(), EComPort::OpenFailed, agreement);
    // RFC 2217 requests are meant for a server that has agreed to the option; one that says
    // nothing gets them all the same.
    while (m_codec.comPortAgreed() == TelnetCodec::Agreement::Unknown &&
           fetch(agreement, EComPort::OpenFailed)) {
    }
    if (m_codec.comPortAgreed() == TelnetCodec::Agreement::No)
        failOpen(tr("the server does not take RFC 2217 line settings"),
                 OpenFailureAdvice::Cause::SettingsRefused);

    QByteArray requests;
    const QList<Setting> settings = lineSettings();
    for (const Setting& setting : settings)
        requests += TelnetCodec::request(setting.command, setting.value);
    // A server that has not even answered the option will not answer the requests.
    const bool answering = m_codec.comPortAgreed() == TelnetCodec::Agreement::Yes;
    const QDeadlineTimer confirmation(answering ? ConfirmTimeoutMs : 0);
    send(requests, EComPort::OpenFailed, QDeadlineTimer(ComPort::WriteTimeoutMs));

    qsizetype confirmed = 0;
    while (confirmed < settings.size()) {
        const QList<TelnetCodec::Answer> answers = m_codec.takeAnswers();
        for (const TelnetCodec::Answer& answer : answers) {
            if (const auto refused = refusal(answer))
                failOpen(*refused, OpenFailureAdvice::Cause::SettingsRefused);
            if (answer.command <= TelnetCodec::SetControl)
                ++confirmed;
        }
        if (confirmed >= settings.size() || !fetch(confirmation, EComPort::OpenFailed))
            break;
    }
}

std::optional<QString> NetworkTransport::refusal(const TelnetCodec::Answer& answer) const
{
    const auto byte = [&answer] {
        return answer.value.isEmpty() ? -1 : int(std::uint8_t(answer.value[0]));
    };
    switch (answer.command) {
    case TelnetCodec::SetBaudRate: {
        if (answer.value.size() != 4)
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
    if (!m_socket)
        return;
    if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() == 0) {
        // ser2net drops bytes it has taken from the network but not yet written to the
        // device when the connection ends: give the last ones time to get there (a clock
        // frame is written right before the close).
        if (!m_drained.hasExpired())
            QThread::msleep(quint64(m_drained.remainingTime()));
        // Say we are done and wait for the server to finish: it writes what it still holds to
        // the device and lets go of it, so the next operation's connection finds the device
        // free and no byte of this one is lost (ser2net, socat drop a connection's data
        // when the next one takes over).
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        const QDeadlineTimer deadline(CloseTimeoutMs);
        while (m_socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            m_socket->waitForReadyRead(int(std::max<qint64>(0, deadline.remainingTime())));
            m_socket->readAll();
        }
    }
    m_socket->abort();
    m_socket.reset();
}

void NetworkTransport::fail(const QString& reason, const QString& systemReason)
{
    // A connection that failed once is not used again: the operation ends, the link is closed.
    if (m_socket)
        m_socket->abort();
    throw EComPort(reason, systemReason);
}

void NetworkTransport::failOpen(const QString& systemReason, OpenFailureAdvice::Cause cause)
{
    close();
    const OpenFailureAdvice advice;
    throw EComPort(EComPort::OpenFailed, systemReason, advice.remedy(cause, m_name.name()));
}

bool NetworkTransport::fetch(const QDeadlineTimer& deadline, const QString& reason)
{
    if (!isOpen())
        fail(reason, m_socket ? m_socket->errorString() : tr("Port not open"));
    const bool arrived =
        m_socket->bytesAvailable() > 0 ||
        m_socket->waitForReadyRead(int(std::max<qint64>(0, deadline.remainingTime())));
    const QByteArray bytes = m_socket->readAll();
    if (telnet()) {
        m_codec.feed(bytes, m_data);
        const QByteArray replies = m_codec.takeReplies();
        if (!replies.isEmpty())
            send(replies, reason, QDeadlineTimer(ComPort::WriteTimeoutMs));
    } else {
        m_data += bytes;
    }
    if (!arrived && m_socket->state() != QAbstractSocket::ConnectedState) {
        if (reason == EComPort::OpenFailed)
            failOpen(m_socket->errorString(), OpenFailureAdvice::Cause::Unknown);
        fail(reason, m_socket->errorString());
    }
    return arrived;
}

void NetworkTransport::send(const QByteArray& bytes, const QString& reason,
                            const QDeadlineTimer& deadline)
{
    if (!isOpen() || m_socket->write(bytes) != bytes.size())
        fail(reason, m_socket ? m_socket->errorString() : tr("Port not open"));
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(std::max<qint64>(0, deadline.remainingTime())))) {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                fail(reason, m_socket->errorString());
            if (deadline.hasExpired())
                break;
        }
    }
}

int NetworkTransport::switchLine(Line line, bool on)
{
    if (!telnet())
        return ENOTTY; // raw TCP carries no modem lines
    const std::uint8_t value = line == Line::Rts ? (on ? TelnetCodec::RtsOn : TelnetCodec::RtsOff)
                                                 : (on ? TelnetCodec::DtrOn : TelnetCodec::DtrOff);
    send(TelnetCodec::request(TelnetCodec::SetControl, value), EComPort::LineFailed,
         QDeadlineTimer(ComPort::WriteTimeoutMs));
    return 0;
}

int NetworkTransport::write(const std::uint8_t* data, int count)
{
    // A connection the server has closed must fail the write now, not some bytes later:
    // look at what came in first.
    fetch(QDeadlineTimer(0), EComPort::WriteFailed);
    const QByteArray bytes = telnet() ? TelnetCodec::escaped(data, count)
                                      : QByteArray(reinterpret_cast<const char*>(data), count);
    const int timeoutMs = ComPort::WriteTimeoutPerByteMs * count + ComPort::WriteTimeoutMs;
    send(bytes, EComPort::WriteFailed, QDeadlineTimer(timeoutMs));
    m_drained.setRemainingTime(DrainMs);
    // What did not leave in time must not follow with the next byte: the link ends.
    if (m_socket->bytesToWrite() > 0)
        fail(EComPort::WriteFailed, tr("the server took no data for %1 ms").arg(timeoutMs));
    return count;
}

int NetworkTransport::read(std::uint8_t* data, int count)
{
    const QDeadlineTimer total(ComPort::ReadTimeoutMs);
    QDeadlineTimer interval(QDeadlineTimer::Forever);
    int got = 0;
    while (got < count) {
        if (!m_data.isEmpty()) {
            const int n = int(std::min<qsizetype>(m_data.size(), count - got));
            std::copy_n(reinterpret_cast<const std::uint8_t*>(m_data.constData()), n, data + got);
            m_data.remove(0, n);
            got += n;
            interval.setRemainingTime(ComPort::ReadIntervalMs);
            continue;
        }
        const QDeadlineTimer deadline = std::min(total, interval);
        if (deadline.hasExpired())
            break;
        fetch(deadline, EComPort::ReadFailed);
    }
    return got;
}

bool NetworkTransport::inputWaiting()
{
    if (m_data.isEmpty())
        fetch(QDeadlineTimer(0), EComPort::ReadFailed);
    return !m_data.isEmpty();
}

void NetworkTransport::purge(bool input, bool output)
{
    if (telnet()) {
        const std::uint8_t which = input && output ? TelnetCodec::PurgeBoth
                                   : input         ? TelnetCodec::PurgeReceive
                                                   : TelnetCodec::PurgeTransmit;
        send(TelnetCodec::request(TelnetCodec::PurgeData, which), EComPort::PurgeFailed,
             QDeadlineTimer(ComPort::WriteTimeoutMs));
    }
    if (input) {
        // What has arrived so far is stale; the socket's own buffer included.
        fetch(QDeadlineTimer(0), EComPort::PurgeFailed);
        m_data.clear();
    }
}
