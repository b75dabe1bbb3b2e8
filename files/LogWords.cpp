#include "LogWords.h"

#include "ResourceTexts.h"

namespace {

QString value(const QStringList& said, qsizetype index)
{
    return said.value(index + 1);
}

} // namespace

QString LogWords::text(const LogEntry& entry)
{
    if (!entry.said)
        return entry.message;
    const QStringList& said = *entry.said;
    const QString key = said.value(0);
    if (key == LogSaid::ClockUtc)
        return tr("Date and time set to %1 UTC").arg(value(said, 0));
    if (key == LogSaid::ClockLocal)
        return tr("Date and time set to %1 local time").arg(value(said, 0));
    if (key == LogSaid::ClockAt)
        return tr("Date and time set to %1").arg(value(said, 0));
    if (key == LogSaid::TimeSet)
        return tr("Time set to %1").arg(value(said, 0));
    if (key == LogSaid::DateSet)
        return tr("Date set to %1").arg(value(said, 0));
    if (key == LogSaid::LinkError)
        return value(said, 0); // the link's own words, as the system gave them
    const QString& operation = entry.operation;
    const QString& outcome = entry.outcome;
    const bool read = operation == LogOperation::Read;
    const bool write = operation == LogOperation::Write;
    if (outcome == LogOutcome::Ok) {
        if (read)
            return Resource::ReadSuccessful;
        if (write)
            return Resource::WriteSuccessful;
        if (operation == LogOperation::FileLoad)
            return tr("Parameter file loaded.");
        if (operation == LogOperation::FileSave)
            return tr("Parameter file saved.");
        if (operation == LogOperation::Clock)
            return tr("Clock set.");
    }
    if (outcome == LogOutcome::NoAnswer)
        return Resource::NuvDoesNotRespond;
    if (outcome == LogOutcome::ReadError)
        return Resource::ReadFailed;
    if (outcome == LogOutcome::WriteError)
        return Resource::WriteFailed;
    if (outcome == LogOutcome::Stopped)
        return write  ? Resource::WriteStopped.toString()
               : read ? Resource::ReadStopped.toString()
                      : Resource::ClockStopped.toString();
    if (outcome == LogOutcome::StoppedNothingSent)
        return write  ? Resource::WriteStoppedBeforeSending.toString()
               : read ? Resource::ReadStoppedBeforeSending.toString()
                      : Resource::ClockStoppedBeforeSending.toString();
    if (outcome == LogOutcome::FileError)
        return operation == LogOperation::FileSave ? Resource::SaveFailed.toString()
                                                   : Resource::LoadFailed.toString();
    return entry.message;
}

QString LogWords::operation(const QString& key)
{
    if (key == LogOperation::Read)
        return tr("Read");
    if (key == LogOperation::Write)
        return tr("Write");
    if (key == LogOperation::Clock)
        return tr("Clock set");
    if (key == LogOperation::FileLoad)
        return tr("File loaded");
    if (key == LogOperation::FileSave)
        return tr("File saved");
    return key;
}

QString LogWords::outcome(const QString& key)
{
    if (key == LogOutcome::Ok)
        return tr("OK");
    if (key == LogOutcome::NoAnswer)
        return tr("no answer");
    if (key == LogOutcome::ReadError || key == LogOutcome::WriteError)
        return tr("failed");
    if (key == LogOutcome::Stopped)
        return tr("stopped");
    if (key == LogOutcome::StoppedNothingSent)
        return tr("not sent");
    if (key == LogOutcome::LinkError)
        return tr("link failed");
    if (key == LogOutcome::FileError)
        return tr("failed");
    return key;
}
