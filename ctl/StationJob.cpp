#include "StationJob.h"

#include "ClockSetter.h"
#include "ConsoleUi.h"
#include "DeviceTransfers.h"
#include "ExitStatus.h"
#include "LogEntry.h"
#include "NuvLink.h"

#include "LogEntry.h"
#include <QCoreApplication>

TransferResult StationJob::transfer(const QString& port, ParameterSet& set, ConsoleUi& ui,
                                    Pacer& pacer, TransferResult::Operation operation)
{
    NuvLink link(port);
    DeviceTransfers transfers(link, set, ui, pacer);
    const TransferResult result = TransferResult::of(operation, [&] {
        return TransferResult::answered(operation, operation == TransferResult::Operation::Write
                                                       ? transfers.writeParameters()
                                                       : transfers.readParameters());
    });
    // Done before returning, so what the caller prints about the result comes after the end of the
    // progress display.
    ui.finishProgress();
    return result;
}

StationJob::Outcome StationJob::clock(const QString& port, Pacer& pacer, ClockMode mode,
                                      const QDateTime& at, const std::atomic_bool* stop,
                                      const std::function<void(ClockSetter&)>& seam)
{
    NuvLink link(port);
    ParameterSet set{};
    // The stop may end the open of the pair's first frame (nothing sent); ClockSetter sends
    // the pair whole once it has begun.
    ConsoleUi ui(nullptr, stop);
    DeviceTransfers transfers(link, set, ui, pacer);
    ClockSetter setter(link, transfers);
    if (stop)
        setter.stopRequested = [stop] { return stop->load(); };
    if (seam)
        seam(setter);
    QDateTime moment = at;
    const TransferResult result = TransferResult::of(TransferResult::Operation::Clock, [&] {
        bool sent = true;
        if (mode == ClockMode::At) {
            sent = setter.sendNow(at);
        } else {
            const std::optional<QDateTime> carried =
                setter.sendInStep(mode == ClockMode::Local ? Qt::LocalTime : Qt::UTC);
            sent = carried.has_value();
            moment = carried.value_or(QDateTime());
        }
        return sent ? TransferResult{}
                    : TransferResult{TransferResult::Operation::Clock,
                                     TransferResult::End::StoppedBeforeSending};
    });
    if (!result.succeeded())
        return {ExitStatus::of(result), result.text(), {}, std::nullopt, result};
    const QLatin1String key = mode == ClockMode::Utc     ? LogSaid::ClockUtc
                              : mode == ClockMode::Local ? LogSaid::ClockLocal
                                                         : LogSaid::ClockAt;
    return {ExitStatus::Ok, clockText(moment, mode), moment,
            QStringList{key, moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}, result};
}

QString StationJob::clockText(const QDateTime& moment, ClockMode mode)
{
    // toString shows the moment in its own time zone, so the label must match it: sendInStep
    // returns UTC for Utc and local time for Local.
    const QString done =
        mode == ClockMode::Utc
            ? QCoreApplication::translate("Nuvctl", "Date and time set to %1 UTC")
        : mode == ClockMode::Local
            ? QCoreApplication::translate("Nuvctl", "Date and time set to %1 local time")
            : QCoreApplication::translate("Nuvctl", "Date and time set to %1");
    return done.arg(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString StationJob::clockStoppedText()
{
    return QCoreApplication::translate("Nuvctl", "Stopped by Ctrl+C: a date and time pair that "
                                                 "had begun was finished, no other was begun.");
}
