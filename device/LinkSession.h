#pragma once

#include <functional>

class ComPort;

// The bracket around every exchange with the device: open (queues purged), RTS on, DTR on;
// at the end RTS off, DTR off, close. The destructor closes on every path, also when a link
// error unwinds the operation.
class LinkSession
{
public:
    // stop (may be empty) is asked while the link opens (ComPort::stopBeforeSending).
    explicit LinkSession(ComPort& port, const std::function<bool()>& stop = {});
    ~LinkSession();

    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Closes now; errors of the close are raised. Closing twice does nothing.
    void close();

private:
    ComPort& m_port;
};
