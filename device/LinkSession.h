#pragma once

class ComPort;

// The bracket around every exchange with the device: open (queues purged), RTS on, DTR on;
// at the end RTS off, DTR off, close. The destructor closes on every path, also when a link
// error unwinds the operation.
class LinkSession
{
public:
    explicit LinkSession(ComPort& port);
    ~LinkSession();

    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    // Closes now; errors of the close are raised. Closing twice does nothing.
    void close();

private:
    ComPort& m_port;
};
