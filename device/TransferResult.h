#pragma once

#include "OperationUi.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

// How one device transfer ended, as a value: both front ends take it back from the transfer
// and derive from it what they say (text()) and do (the window's title, nuvctl's exit status).
struct TransferResult
{
    enum class Operation
    {
        Clock, // a date or a time frame
        Read,
        Write,
    };
    enum class End
    {
        Succeeded,            // the frame went out; both copies agreed; the echo matched
        NoResponse,           // the device fell silent
        Failed,               // read: the two copies differed; write: the echo differed
        Stopped,              // stopped between two bytes once some had gone out; a write then
                              // leaves the device with part of the new set
        StoppedBeforeSending, // stopped before anything was sent: the device is as it was
        LinkError,            // the link failed; errorText is the link's own text
    };

    TransferResult(Operation what = Operation::Clock, End how = End::Succeeded, QString text = {})
        : operation(what), end(how), errorText(std::move(text))
    {
    }

    Operation operation;
    End end;
    QString errorText;
    // A link error because this program held the port already under this other name (two
    // names of one device in one command); empty otherwise.
    QString heldHereAs;

    bool succeeded() const { return end == End::Succeeded; }
    bool stopped() const { return end == End::Stopped || end == End::StoppedBeforeSending; }

    // The device's answer to a read or a write, as the message shows it; none for the other
    // ends.
    std::optional<TransferMessage> message() const;
    // What the operator is told, translated: the device's answer, what a stop left, or the
    // link's error text. Empty for a clock frame that went out (the front end says what it set).
    QString text() const;

    // The end of a read or a write as the device answered it.
    static TransferResult answered(Operation operation, TransferMessage message);
    // Runs a transfer and says how it ended: the link's error (EComPort) and a stop
    // (TransferStopped) end it as results, not exceptions; other errors pass on.
    static TransferResult of(Operation operation, const std::function<TransferResult()>& transfer);

    // The text of a device's answer, translated, and whether it reports a fault.
    static QString text(TransferMessage message);
    static bool isFault(TransferMessage message);
};
