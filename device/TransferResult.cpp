/*
 * Turns the ways a device transfer can finish, by returning or by throwing, into one value, and
 * that value into the operator's text. of() runs the transfer and maps two exception types to
 * ends; answered() maps a device's answer to an end and message() maps it back. text() asks
 * message() first and handles by itself only the ends that have no device answer.
 */
#include "TransferResult.h"

#include "EComPort.h"
#include "ResourceTexts.h"
#include "TransferStopped.h"

std::optional<TransferMessage> TransferResult::message() const
{
    // A clock operation that Failed falls in with the writes, as just Read is told apart here.
    const bool read = operation == Operation::Read;
    switch (end) {
    case End::Succeeded:
        // A clock frame that went out has no answer to show, so text() goes on to its own switch
        // and returns an empty text from the default there.
        if (operation == Operation::Clock)
            return std::nullopt;
        return read ? TransferMessage::ReadSuccessful : TransferMessage::WriteSuccessful;
    case End::Failed:
        return read ? TransferMessage::ReadFailed : TransferMessage::WriteFailed;
    case End::NoResponse:
        return TransferMessage::NoResponse;
    default:
        return std::nullopt;
    }
}

QString TransferResult::text() const
{
    if (const std::optional<TransferMessage> answer = message())
        return text(*answer);
    switch (end) {
    case End::Stopped:
        return operation == Operation::Write  ? Resource::WriteStopped.toString()
               : operation == Operation::Read ? Resource::ReadStopped.toString()
                                              : Resource::ClockStopped.toString();
    case End::StoppedBeforeSending:
        return operation == Operation::Write  ? Resource::WriteStoppedBeforeSending.toString()
               : operation == Operation::Read ? Resource::ReadStoppedBeforeSending.toString()
                                              : Resource::ClockStoppedBeforeSending.toString();
    case End::LinkError:
        return errorText;
    default:
        return {};
    }
}

TransferResult TransferResult::answered(Operation operation, TransferMessage message)
{
    switch (message) {
    case TransferMessage::ReadSuccessful:
    case TransferMessage::WriteSuccessful:
        return {operation, End::Succeeded, {}};
    case TransferMessage::ReadFailed:
    case TransferMessage::WriteFailed:
        return {operation, End::Failed, {}};
    // Leaves the switch for the return below, which also serves a value outside the enum.
    case TransferMessage::NoResponse:
        break;
    }
    return {operation, End::NoResponse, {}};
}

TransferResult TransferResult::of(Operation operation,
                                  const std::function<TransferResult()>& transfer)
{
    try {
        return transfer();
    } catch (const EComPort& error) {
        // The link's own text travels in errorText, and text() hands it out unchanged.
        TransferResult result{operation, End::LinkError, error.text()};
        result.heldHereAs = error.heldHereAs();
        return result;
    } catch (const TransferStopped& e) {
        return {operation, e.nothingSent() ? End::StoppedBeforeSending : End::Stopped, {}};
    }
}

QString TransferResult::text(TransferMessage message)
{
    switch (message) {
    case TransferMessage::NoResponse:
        return Resource::NuvDoesNotRespond;
    case TransferMessage::ReadSuccessful:
        return Resource::ReadSuccessful;
    case TransferMessage::ReadFailed:
        return Resource::ReadFailed;
    case TransferMessage::WriteSuccessful:
        return Resource::WriteSuccessful;
    case TransferMessage::WriteFailed:
        return Resource::WriteFailed;
    }
    return {};
}

bool TransferResult::isFault(TransferMessage message)
{
    // Everything but the two successes is a fault, so NoResponse counts as one too.
    return message != TransferMessage::ReadSuccessful &&
           message != TransferMessage::WriteSuccessful;
}
