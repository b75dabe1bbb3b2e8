#include "ComPort.h"

#include "LocalTransport.h"
#include "NetworkServices.h"
#include "PortName.h"

#include <cerrno>
#include <exception>

namespace {
constexpr TranslatableText NotOpen{"ComPort", QT_TRANSLATE_NOOP("ComPort", "Port not open")};

std::unique_ptr<PortTransport> transportFor(const QString& name)
{
    const PortName parsed(name);
    if (!parsed.isValid())
        throw EComPort(EComPort::OpenFailed, parsed.problem());
    if (parsed.isNetwork())
        return NetworkServices::get().transport(parsed);
    return std::make_unique<LocalTransport>(name);
}
} // namespace

ComPort::ComPort() = default;

ComPort::~ComPort()
{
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
    auto link = transportFor(m_port);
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
    return m_link->switchLine(line, on);
}

int ComPort::write(const std::uint8_t* data, int count)
{
    PortTransport& link = openLink(EComPort::WriteFailed);
    if (count <= 0)
        return 0;
    return link.write(data, count);
}

int ComPort::read(std::uint8_t* data, int count)
{
    PortTransport& link = openLink(EComPort::ReadFailed);
    if (count <= 0)
        return 0;
    return link.read(data, count);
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
