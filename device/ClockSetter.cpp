#include "ClockSetter.h"

#include "ComPort.h"
#include "DeviceTransfers.h"

#include <QScopeGuard>
#include <thread>

namespace {

// Thrown from inside the open link when a stop came before the first frame's first byte: the
// link is released without a byte sent.
struct StoppedBeforeFirstByte
{
};

} // namespace

ClockSetter::ClockSetter(ComPort& port, DeviceTransfers& transfers)
    : sleepUntil([](Clock::time_point t) { std::this_thread::sleep_until(t); }), m_port(port),
      m_transfers(transfers)
{
}

void ClockSetter::withLinkOpen(const std::function<void()>& send,
                               const std::function<void()>& inside)
{
    const auto handler = m_port.afterOpen;
    m_port.afterOpen = [&](ComPort& port) {
        if (handler)
            handler(port);
        inside();
    };
    try {
        send();
    } catch (...) {
        m_port.afterOpen = handler;
        throw;
    }
    m_port.afterOpen = handler;
}

bool ClockSetter::sendFirst(const std::function<void()>& send)
{
    // Asked after the open (a network port may take a second to open), so a stop meanwhile
    // still sends nothing.
    try {
        withLinkOpen(send, [this] {
            if (stopRequested && stopRequested())
                throw StoppedBeforeFirstByte();
            // From here on the pair goes out whole, whatever the front end asks meanwhile.
            m_transfers.setStoppable(false);
        });
    } catch (const StoppedBeforeFirstByte&) {
        return false;
    }
    return true;
}

bool ClockSetter::sendNow(const QDateTime& moment)
{
    const auto stoppableAgain = qScopeGuard([this] { m_transfers.setStoppable(true); });
    if (!sendFirst([&] { m_transfers.setDate(moment.date()); }))
        return false;
    m_transfers.setTime(moment.time());
    return true;
}

std::optional<QDateTime> ClockSetter::sendInStep(Qt::TimeSpec spec)
{
    using namespace std::chrono;
    constexpr int Attempts = 3;
    const auto stoppableAgain = qScopeGuard([this] { m_transfers.setStoppable(true); });
    for (int attempt = 1;; ++attempt) {
        const auto start = now();
        auto boundary = floor<seconds>(start) + seconds(1);
        if (boundary - start < DateLead)
            boundary += seconds(1);
        const qint64 secs = duration_cast<seconds>(boundary.time_since_epoch()).count();
        QDateTime moment = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
        if (spec != Qt::UTC)
            moment = moment.toLocalTime();
        const auto sendDate = [&] { m_transfers.setDate(moment.date()); };
        if (attempt == 1) {
            if (!sendFirst(sendDate))
                return std::nullopt;
        } else {
            sendDate();
        }
        // A date frame that took longer than its lead (a slow adapter) would put the time
        // frame late: start over with a later second, a few times at most.
        if (now() >= boundary && attempt < Attempts)
            continue;

        // Hold the time frame inside the open link, just before its first byte: opening and
        // configuring the port then cannot delay it past the boundary.
        withLinkOpen([&] { m_transfers.setTime(moment.time()); }, [&] { sleepUntil(boundary); });
        return moment;
    }
}

QDateTime ClockSetter::moment(Clock::time_point at, Qt::TimeSpec spec) const
{
    using namespace std::chrono;
    const qint64 ms = duration_cast<milliseconds>(at.time_since_epoch()).count();
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return spec == Qt::UTC ? utc : utc.toLocalTime();
}

QTime ClockSetter::sendTimeInStep(Qt::TimeSpec spec)
{
    using namespace std::chrono;
    QTime sent;
    m_transfers.setTime([&] {
        const auto boundary = floor<seconds>(now()) + seconds(1);
        sleepUntil(boundary);
        sent = moment(boundary, spec).time();
        return sent;
    });
    return sent;
}

QDate ClockSetter::sendDateNow(Qt::TimeSpec spec)
{
    QDate sent;
    m_transfers.setDate([&] {
        sent = moment(now(), spec).date();
        return sent;
    });
    return sent;
}
