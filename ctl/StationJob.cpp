#include "StationJob.h"

#include "ClockSetter.h"
#include "ComPort.h"
#include "ConsoleUi.h"
#include "EComPort.h"
#include "NuvLink.h"
#include "TransferStopped.h"

#include <QCoreApplication>

namespace {
// The exit statuses of Nuvctl, which includes this file's users.
constexpr int Ok = 0;
constexpr int Failure = 1;
constexpr int Stopped = 130;
} // namespace

StationJob::Outcome StationJob::transfer(const QString& port, ParameterSet& set, ConsoleUi& ui,
                                         Pacer& pacer, void (DeviceTransfers::*operation)(),
                                         TransferMessage success, const QString& stopped)
{
    ComPort link;
    SetUpNuvLink(link);
    link.setPort(port);
    DeviceTransfers transfers(link, set, ui, pacer);
    try {
        (transfers.*operation)();
    } catch (const EComPort& e) {
        ui.finishProgress();
        return {Failure, e.text(), {}};
    } catch (const TransferStopped& e) {
        ui.finishProgress();
        return {Stopped, e.nothingSent() ? TransferStopped::nothingSentText() : stopped, {}};
    }
    ui.finishProgress();
    const auto message = ui.message().value_or(TransferMessage::NoResponse);
    return {message == success ? Ok : Failure, ConsoleUi::text(message), {}};
}

StationJob::Outcome StationJob::clock(const QString& port, Pacer& pacer, ClockMode mode,
                                      const QDateTime& at,
                                      const std::function<void(ClockSetter&)>& seam)
{
    ComPort link;
    SetUpNuvLink(link);
    link.setPort(port);
    ParameterSet set{};
    ConsoleUi ui(nullptr, nullptr);
    DeviceTransfers transfers(link, set, ui, pacer);
    ClockSetter setter(link, transfers);
    if (seam)
        seam(setter);
    QDateTime moment = at;
    try {
        if (mode == ClockMode::At)
            setter.sendNow(at);
        else
            moment = setter.sendInStep(mode == ClockMode::Local ? Qt::LocalTime : Qt::UTC);
    } catch (const EComPort& e) {
        return {Failure, e.text(), {}};
    }
    return {Ok, clockText(moment, mode), moment};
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
