#pragma once

#include <QString>

// What a device operation may tell the operator. The window turns these into its texts.
enum class TransferMessage
{
    NoResponse,
    ReadSuccessful,
    ReadFailed,
    WriteSuccessful,
    WriteFailed,
};

// The window's services as the device operations see them. Keeps the operations free of
// widgets, so tests and other front ends can drive them.
class OperationUi
{
public:
    virtual ~OperationUi() = default;

    virtual void setBusyCursor(bool busy) = 0;
    virtual void setGauge(int value) = 0;
    // Modal: returns when the operator has closed the message.
    virtual void showMessage(TransferMessage message) = 0;
    // Shows the parameter set in the fields / collects the fields into it.
    virtual void parameterSetToForm() = 0;
    virtual void formToParameterSet() = 0;
    // Asked between two bytes of a transfer; true ends it with TransferStopped. A front end
    // that cannot be interrupted keeps the default.
    virtual bool stopRequested() { return false; }
    // Asked while the link opens (host lookup, connection, negotiation, purge) and right before
    // the command's first byte: true ends the transfer with TransferStopped, nothing sent. A
    // front end that lets no transfer be cut short between bytes may still take a stop here.
    virtual bool stopBeforeSending() { return stopRequested(); }
};
