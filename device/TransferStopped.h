#pragma once

#include <stdexcept>

// Thrown by a transfer that was asked to stop (OperationUi). The link is closed on the way
// out, as for a link error. A stop while the link opened or right before the command's first
// byte leaves the device untouched (nothingSent()); a stop between two bytes of a write
// leaves the device with part of the new set. What the operator is told is the front ends'
// (TransferResult).
class TransferStopped : public std::runtime_error
{
public:
    enum class When
    {
        BeforeSending,
        WhileTransferring
    };
    explicit TransferStopped(When when = When::WhileTransferring);

    bool nothingSent() const { return m_when == When::BeforeSending; }

private:
    When m_when;
};
