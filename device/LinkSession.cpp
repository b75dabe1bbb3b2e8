#include "LinkSession.h"

#include "ComPort.h"

#include <QScopeGuard>

LinkSession::LinkSession(ComPort& port, const std::function<bool()>& stop) : m_port(port)
{
    // Asked only while the link opens: a stop after that is the transfer's to take.
    m_port.stopBeforeSending = stop;
    const auto openOnly = qScopeGuard([this] { m_port.stopBeforeSending = nullptr; });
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
