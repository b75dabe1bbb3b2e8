#pragma once

#include <QDateTime>
#include <chrono>
#include <functional>
#include <optional>

class ComPort;
class DeviceTransfers;

// Sets the device's clock: the date frame first, then the time frame, both from one moment.
// For the PC's clock the moment is the next whole second: the date goes out before it, and
// the time frame leaves right after the second begins, so the device starts counting that
// second at (nearly) the right instant. At midnight the date is the new day's, like the time.
//
// The two frames are a pair: a device with a new date and an old time is wrong by up to a
// day. A stop asked for before the first byte sends nothing; once the date frame has begun
// the time frame follows whatever is asked meanwhile (a few milliseconds of bytes, and at
// most a second's wait).
class ClockSetter
{
public:
    using Clock = std::chrono::system_clock;

    ClockSetter(ComPort& port, DeviceTransfers& transfers);

    // Sends the date and time of moment (as its own time zone shows them) at once. False
    // when a stop came before the first byte: nothing was sent.
    bool sendNow(const QDateTime& moment);
    // Sends the PC's clock, UTC or local, in step with the next second boundary. Returns the
    // moment the frames carry; none when a stop came before the first byte.
    std::optional<QDateTime> sendInStep(Qt::TimeSpec spec);
    // One frame from the PC's clock, its value read once the link is open: the time leaves
    // right after the next second begins and carries that second; the date is today's then.
    // Return what was sent. A stop before the frame's first byte (also while the time waits
    // for its second) ends the transfer with TransferStopped, as any frame's.
    QTime sendTimeInStep(Qt::TimeSpec spec);
    QDate sendDateNow(Qt::TimeSpec spec);

    // Asked once the link for the first frame is open, just before its first byte (any
    // thread's flag that a front end's stop sets); none: never stopped.
    std::function<bool()> stopRequested;
    // Seams for the clock and the wait, so the instant can be chosen in a test.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::function<void(Clock::time_point)> sleepUntil;

    // Time left for the date frame before the boundary; a nearer boundary is skipped.
    static constexpr std::chrono::milliseconds DateLead{300};

private:
    QDateTime moment(Clock::time_point at, Qt::TimeSpec spec) const;
    // Runs send (which opens the link and sends one frame) with `inside` run once the link is
    // open, before the frame's first byte.
    void withLinkOpen(const std::function<void()>& send, const std::function<void()>& inside);
    // The first frame of the pair: false when a stop came before its first byte.
    bool sendFirst(const std::function<void()>& send);

    ComPort& m_port;
    DeviceTransfers& m_transfers;
};
