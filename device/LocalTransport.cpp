#include "LocalTransport.h"

#include "DeviceLock.h"
#include "EComPort.h"
#include "PortLimits.h"
#include "TransferStopped.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <cerrno>
#include <sys/ioctl.h>
#include <thread>

namespace {
// A wait that came back empty-handed is a failure only when the port reported one; a plain
// time-out lets the caller check its own deadline.
bool isTimeout(const QSerialPort& serial)
{
    return serial.error() == QSerialPort::NoError || serial.error() == QSerialPort::TimeoutError;
}

// QSerialPort takes its error text from errno even when the failing call did not set it (a
// hung-up port reads as end of file), so ask the port itself first: a port whose far end is
// gone answers every request with EIO.
QString failureReason(const QSerialPort& serial)
{
    int queued = 0;
    if (::ioctl(int(serial.handle()), TIOCINQ, &queued) != 0)
        return qt_error_string(errno);
    return serial.errorString();
}
} // namespace

LocalTransport::LocalTransport(QString port) : m_port(std::move(port)) {}

LocalTransport::~LocalTransport() = default;

bool LocalTransport::isOpen() const
{
    return m_serial && m_serial->isOpen();
}

void LocalTransport::open(const StopCheck& stop)
{
    // A local port opens at once; a stop asked for before is taken before anything happens.
    if (stop && stop())
        throw TransferStopped(TransferStopped::When::BeforeSending);
    // One lock per device: by the device's own path, and on the opened device for root too.
    DeviceLock lock(m_port);
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(lock.device());
    // QSerialPort takes a lock file and TIOCEXCL, so a port in use fails here.
    if (!serial->open(QIODevice::ReadWrite))
        lock.openFailed(*serial);
    m_held = lock.hold(*serial);
    m_serial = std::move(serial);

    try {
        // The kernel queues have a fixed size; only the adapter's own buffer can be bounded.
        m_serial->setReadBufferSize(PortLimits::BufferSize);
        const bool ok = m_serial->setBaudRate(QSerialPort::Baud9600) &&
                        m_serial->setDataBits(QSerialPort::Data8) &&
                        m_serial->setParity(QSerialPort::NoParity) &&
                        m_serial->setStopBits(QSerialPort::OneStop) &&
                        m_serial->setFlowControl(QSerialPort::NoFlowControl);
        if (!ok)
            throw EComPort(EComPort::StateFailed, m_serial->errorString());
        // Time-outs are kept by read() and write() themselves.
    } catch (...) {
        close();
        throw;
    }
}

void LocalTransport::close()
{
    if (m_serial)
        m_serial->close();
    m_serial.reset();
    m_held = {};
}

int LocalTransport::switchLine(Line line, bool on)
{
    int bits = line == Line::Rts ? TIOCM_RTS : TIOCM_DTR;
    if (::ioctl(int(m_serial->handle()), on ? TIOCMBIS : TIOCMBIC, &bits) != 0)
        return errno;
    return 0;
}

int LocalTransport::write(const std::uint8_t* data, int count)
{
    QSerialPort& serial = *m_serial;
    QDeadlineTimer deadline(PortLimits::writeTimeoutMs(count));
    serial.clearError();
    if (serial.write(reinterpret_cast<const char*>(data), count) != count)
        throw EComPort(EComPort::WriteFailed, failureReason(serial));

    // write() only queues; the system call happens inside waitForBytesWritten().
    while (serial.bytesToWrite() > 0 && !deadline.hasExpired()) {
        serial.clearError();
        if (!serial.waitForBytesWritten(int(deadline.remainingTime())) && !isTimeout(serial))
            throw EComPort(EComPort::WriteFailed, failureReason(serial));
    }
    const qint64 pending = serial.bytesToWrite();
    if (pending > 0) {
        // A byte that timed out must not go out later, together with the next one.
        serial.clear(QSerialPort::Output);
    }

    // Wait until the kernel has put the bytes on the wire, so closing right after a write
    // (and restoring the previous line settings) cannot garble the last byte.
    for (;;) {
        int queued = 0;
        if (::ioctl(int(serial.handle()), TIOCOUTQ, &queued) != 0)
            throw EComPort(EComPort::WriteFailed, qt_error_string(errno));
        if (queued == 0 || deadline.hasExpired())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return count - int(pending);
}

int LocalTransport::takeReceived(std::uint8_t* data, int count)
{
    // Bytes that came in one burst already sit in the adapter's buffer: waiting for the
    // descriptor would not see them.
    QSerialPort& serial = *m_serial;
    if (serial.bytesAvailable() <= 0)
        return 0;
    const qint64 n = serial.read(reinterpret_cast<char*>(data), count);
    if (n < 0)
        throw EComPort(EComPort::ReadFailed, failureReason(serial));
    return int(n);
}

void LocalTransport::awaitInput(const QDeadlineTimer& deadline)
{
    QSerialPort& serial = *m_serial;
    serial.clearError();
    if (!serial.waitForReadyRead(int(deadline.remainingTime())) && !isTimeout(serial))
        throw EComPort(EComPort::ReadFailed, failureReason(serial));
}

bool LocalTransport::inputWaiting()
{
    QSerialPort& serial = *m_serial;
    if (serial.bytesAvailable() > 0)
        return true;
    int queued = 0;
    return ::ioctl(int(serial.handle()), TIOCINQ, &queued) == 0 && queued > 0;
}

void LocalTransport::purge(bool input, bool output, const StopCheck&)
{
    QSerialPort& serial = *m_serial;
    QSerialPort::Directions directions;
    if (input)
        directions |= QSerialPort::Input;
    if (output)
        directions |= QSerialPort::Output;
    if (!directions)
        return;
    serial.clearError();
    if (!serial.clear(directions))
        throw EComPort(EComPort::PurgeFailed, serial.errorString());
}
