#include "ComPort.h"

#include "LocalTransport.h"
#include "NetworkServices.h"
#include "PortLimits.h"
#include "PortName.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cerrno>
#include <exception>

namespace {
constexpr TranslatableText NotOpen{"ComPort", QT_TRANSLATE_NOOP("ComPort", "Port not open")};
} // namespace

std::unique_ptr<PortTransport> ComPort::transportFor(const PortName& port)
{
    switch (port.kind()) {
    case PortName::Kind::Local:
        return std::make_unique<LocalTransport>(port.name());
    case PortName::Kind::RawTcp:
    case PortName::Kind::Rfc2217:
        return NetworkServices::get().transport(port);
    case PortName::Kind::Invalid:
        break;
    }
    throw EComPort(EComPort::OpenFailed, port.problem());
}

ComPort::ComPort() = default;

ComPort::~ComPort()
{
    // A destructor must not throw, so an error from beforeClose ends here. Overrides of switchLine
    // no longer apply at this point: lines that beforeClose switches go through this class's own
    // version.
    try {
        setConnected(false);
    } catch (...) {
        // The port is released anyway; nobody is left to tell.
    }
}

void ComPort::setPort(const QString& name)
{
    m_port = name;
}

bool ComPort::connected() const
{
    return m_link && m_link->isOpen();
}

void ComPort::setConnected(bool on)
{
    if (on == connected())
        return;
    if (on)
        open();
    else
        close();
}

void ComPort::open()
{
    auto link = transportFor(PortName(m_port));
    // Opens exclusively and sets the line; a failure leaves nothing open.
    link->open(stopBeforeSending);
    m_link = std::move(link);

    try {
        // Linux raises both lines when a port opens; the device must see them only on request.
        setLine(Line::Rts, false);
        setLine(Line::Dtr, false);

        if (afterOpen)
            afterOpen(*this);
    } catch (...) {
        release();
        throw;
    }
}

void ComPort::close()
{
    std::exception_ptr failure;
    if (beforeClose) {
        try {
            beforeClose(*this);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    release();
    if (failure)
        std::rethrow_exception(failure);
}

void ComPort::release()
{
    if (m_link)
        m_link->close();
    m_link.reset();
}

PortTransport& ComPort::openLink(const QString& reason)
{
    // connected() asks the transport as well, so a link lost since the open fails here too.
    if (!connected())
        throw EComPort(reason, NotOpen);
    return *m_link;
}

void ComPort::setRts(bool on)
{
    setLine(Line::Rts, on);
}

void ComPort::setDtr(bool on)
{
    setLine(Line::Dtr, on);
}

void ComPort::setLine(Line line, bool on)
{
    openLink(EComPort::LineFailed);
    const int error = switchLine(line, on);
    // A pseudo-terminal has no modem lines; virtual ports must work all the same.
    if (error != 0 && error != ENOTTY)
        throw EComPort(EComPort::LineFailed, qt_error_string(error));
}

int ComPort::switchLine(Line line, bool on)
{
    // Relies on setLine having checked the link, as m_link isn't tested here.
    return m_link->switchLine(line, on);
}

int ComPort::write(const std::uint8_t* data, int count)
{
    PortTransport& link = openLink(EComPort::WriteFailed);
    // An empty request counts as done, but only on an open link, since the check above comes
    // first.
    if (count <= 0)
        return 0;
    return link.write(data, count);
}

int ComPort::read(std::uint8_t* data, int count)
{
    PortTransport& link = openLink(EComPort::ReadFailed);
    if (count <= 0)
        return 0;
    // The same time-outs on every transport: the whole read, and the pause after a byte.
    const QDeadlineTimer total(PortLimits::ReadTimeoutMs + link.readAllowanceMs());
    QDeadlineTimer interval(QDeadlineTimer::Forever);
    int got = 0;
    while (got < count) {
        const int taken = link.takeReceived(data + got, count - got);
        if (taken > 0) {
            got += taken;
            interval.setRemainingTime(PortLimits::ReadIntervalMs);
            continue;
        }
        const QDeadlineTimer deadline = std::min(total, interval);
        if (deadline.hasExpired())
            break;
        link.awaitInput(deadline);
    }
    if (got < count)
        link.readCameShort();
    return got;
}

void ComPort::awaitDelivery()
{
    openLink(EComPort::WriteFailed).awaitDelivery();
}

void ComPort::lastExchange(int count)
{
    openLink(EComPort::ReadFailed).lastExchange(count);
}

bool ComPort::inputWaiting()
{
    return openLink(EComPort::ReadFailed).inputWaiting();
}

void ComPort::purge(bool input, bool output)
{
    PortTransport& link = openLink(EComPort::PurgeFailed);
    if (!input && !output)
        return;
    link.purge(input, output, stopBeforeSending);
}
