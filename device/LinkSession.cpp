#include "LinkSession.h"

#include "ComPort.h"

LinkSession::LinkSession(ComPort& port) : m_port(port)
{
    m_port.setConnected(true);
    try {
        m_port.setRts(true);
        m_port.setDtr(true);
    } catch (...) {
        try {
            m_port.setConnected(false);
        } catch (...) {
            // The first error is the one the operator needs to see.
        }
        throw;
    }
}

LinkSession::~LinkSession()
{
    try {
        close();
    } catch (...) {
        // Already unwinding from a link error, or the far end is gone: the port is released
        // either way, and the error that ended the operation is reported by the caller.
    }
}

void LinkSession::close()
{
    m_port.setConnected(false);
}
