#include "StationJob.h"

#include "ClockSetter.h"
#include "ConsoleUi.h"
#include "DeviceTransfers.h"
#include "ExitStatus.h"
#include "NuvLink.h"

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
    ui.finishProgress();
    return result;
}

StationJob::Outcome StationJob::clock(const QString& port, Pacer& pacer, ClockMode mode,
                                      const QDateTime& at,
                                      const std::function<void(ClockSetter&)>& seam)
{
    NuvLink link(port);
    ParameterSet set{};
    ConsoleUi ui(nullptr, nullptr);
    DeviceTransfers transfers(link, set, ui, pacer);
    ClockSetter setter(link, transfers);
    if (seam)
        seam(setter);
    QDateTime moment = at;
    const TransferResult result = TransferResult::of(TransferResult::Operation::Clock, [&] {
        if (mode == ClockMode::At)
            setter.sendNow(at);
        else
            moment = setter.sendInStep(mode == ClockMode::Local ? Qt::LocalTime : Qt::UTC);
        return TransferResult{};
    });
    if (!result.succeeded())
        return {ExitStatus::of(result), result.text(), {}, result};
    return {ExitStatus::Ok, clockText(moment, mode), moment, result};
}

QString StationJob::clockText(const QDateTime& moment, ClockMode mode)
{
    const QString done =
        mode == ClockMode::Utc
            ? QCoreApplication::translate("Nuvctl", "Date and time set to %1 UTC")
        : mode == ClockMode::Local
            ? QCoreApplication::translate("Nuvctl", "Date and time set to %1 local time")
            : QCoreApplication::translate("Nuvctl", "Date and time set to %1");
    return done.arg(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
