#include "ClockOperations.h"

#include "ClockSetter.h"
#include "DeviceTransfers.h"
#include "PcClockState.h"
#include "TransferStopped.h"

#include <QCoreApplication>

namespace {

// Looked up at each call, so the text follows the translation installed by then.
QString tr(const char* text)
{
    return QCoreApplication::translate("ClockOperations", text);
}

} // namespace

WindowTransfer::DeviceOperation ClockOperations::time(QTime time)
{
    return [time](DeviceTransfers& transfers) {
        transfers.setTime(time);
        return std::optional<TransferMessage>();
    };
}

WindowTransfer::DeviceOperation ClockOperations::date(QDate date)
{
    return [date](DeviceTransfers& transfers) {
        transfers.setDate(date);
        return std::optional<TransferMessage>();
    };
}

WindowTransfer::DeviceOperation ClockOperations::timeNow(std::optional<QTime>& sent,
                                                         std::function<void(ClockSetter&)> seam)
{
    return [&sent, seam = std::move(seam)](DeviceTransfers& transfers) {
        ClockSetter setter(transfers.port(), transfers);
        if (seam)
            seam(setter);
        sent = setter.sendTimeInStep(Qt::UTC);
        return std::optional<TransferMessage>();
    };
}

WindowTransfer::DeviceOperation ClockOperations::dateNow(std::optional<QDate>& sent,
                                                         std::function<void(ClockSetter&)> seam)
{
    return [&sent, seam = std::move(seam)](DeviceTransfers& transfers) {
        ClockSetter setter(transfers.port(), transfers);
        if (seam)
            seam(setter);
        sent = setter.sendDateNow(Qt::UTC);
        return std::optional<TransferMessage>();
    };
}

QString ClockOperations::timeSaid(QTime time)
{
    // The pickers show UTC.
    return tr("Time set to %1 UTC").arg(time.toString(QStringLiteral("HH:mm:ss")));
}

QString ClockOperations::dateSaid(QDate date)
{
    return tr("Date set to %1").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// Holds sent and transfer by reference, so both must outlive the operation.
WindowTransfer::DeviceOperation ClockOperations::utc(std::optional<QDateTime>& sent,
                                                     WindowTransfer& transfer,
                                                     std::function<void(ClockSetter&)> seam)
{
    // The stop check is set before seam runs, so seam can replace it too.
    return [&sent, &transfer, seam = std::move(seam)](DeviceTransfers& transfers) {
        ClockSetter setter(transfers.port(), transfers);
        setter.stopRequested = [&transfer] { return transfer.stopBeforeSending(); };
        if (seam)
            seam(setter);
        sent = setter.sendInStep(Qt::UTC);
        if (!sent) // a stop before the pair's first byte: the station is as it was
            throw TransferStopped(TransferStopped::When::BeforeSending);
        return std::optional<TransferMessage>();
    };
}

QString ClockOperations::utcSaid(const QString& station, const std::optional<QDateTime>& sent)
{
    // One arg() call fills both places, so a "%2" within the station's name stays as it is.
    return tr("Clock of %1 set to %2 UTC")
        .arg(station, sent ? sent->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
}

QString ClockOperations::utcQuestion(const PcClockState& clock, const QString& station)
{
    if (clock.right())
        return {};
    return tr("%1\n\nThe clock of %2 would take that error, and so would the time stamp of "
              "every value %2 records. Enabling time synchronisation on this PC puts it "
              "right.\n\nSet the clock of %2 from this PC anyway?")
        .arg(clock.problem(), station);
}
