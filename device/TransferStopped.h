#pragma once

#include <stdexcept>

// Thrown by a transfer that was asked to stop (OperationUi::stopRequested) between two bytes.
// The link is closed on the way out, as for a link error; a stopped write leaves the device
// with part of the new set.
class TransferStopped : public std::runtime_error
{
public:
    TransferStopped();
};
