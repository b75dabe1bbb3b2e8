#pragma once

#include "WindowTransfer.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

class ClockSetter;
struct PcClockState;

// The window's three ways of setting a station's clock, as device operations for its
// transfer, and what each says once its frames went out (the status bar and the logbook).
class ClockOperations
{
public:
    // The pickers' time, or their date, as they show it.
    static WindowTransfer::DeviceOperation time(QTime time);
    static WindowTransfer::DeviceOperation date(QDate date);
    static QString timeSaid(QTime time);
    static QString dateSaid(QDate date);
    // The pickers while they follow the clock: this PC's UTC time, read on the transfer's
    // thread once the link is open (the time frame in step with the second), so the frame
    // carries the true second whenever the click came. sent gets what went out. seam
    // (tests) chooses the clock and the wait.
    static WindowTransfer::DeviceOperation timeNow(std::optional<QTime>& sent,
                                                   std::function<void(ClockSetter&)> seam);
    static WindowTransfer::DeviceOperation dateNow(std::optional<QDate>& sent,
                                                   std::function<void(ClockSetter&)> seam);

    // The date and time of this PC's UTC clock, the time frame leaving at the start of a
    // second. Runs on the transfer's thread: sent gets the moment the frames carried. A close
    // or a stop signal waits for the pair, or, before its first byte, sends nothing. seam
    // (tests) chooses the clock and the wait.
    static WindowTransfer::DeviceOperation utc(std::optional<QDateTime>& sent,
                                               WindowTransfer& transfer,
                                               std::function<void(ClockSetter&)> seam);
    static QString utcSaid(const QString& station, const std::optional<QDateTime>& sent);
    // Every value the station records carries its clock's error: the question before a PC
    // clock the system does not know to be right; empty when it is right.
    static QString utcQuestion(const PcClockState& clock, const QString& station);
};
