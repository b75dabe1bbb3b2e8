#pragma once

#include <QDateTime>
#include <chrono>
#include <functional>

class ComPort;
class DeviceTransfers;

// Sets the device's clock: the date frame first, then the time frame, both from one moment.
// For the PC's clock the moment is the next whole second: the date goes out before it, and
// the time frame leaves right after the second begins, so the device starts counting that
// second at (nearly) the right instant. At midnight the date is the new day's, like the time.
class ClockSetter
{
public:
    using Clock = std::chrono::system_clock;

    ClockSetter(ComPort& port, DeviceTransfers& transfers);

    // Sends the date and time of moment (as its own time zone shows them) at once.
    void sendNow(const QDateTime& moment);
    // Sends the PC's clock, UTC or local, in step with the next second boundary. Returns the
    // moment the frames carry.
    QDateTime sendInStep(Qt::TimeSpec spec);

    // Seams for the clock and the wait, so the instant can be chosen in a test.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::function<void(Clock::time_point)> sleepUntil;

    // Time left for the date frame before the boundary; a nearer boundary is skipped.
    static constexpr std::chrono::milliseconds DateLead{300};

private:
    ComPort& m_port;
    DeviceTransfers& m_transfers;
};
