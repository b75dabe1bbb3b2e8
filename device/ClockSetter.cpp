#include "ClockSetter.h"

#include "ComPort.h"
#include "DeviceTransfers.h"

#include <thread>

ClockSetter::ClockSetter(ComPort& port, DeviceTransfers& transfers)
    : sleepUntil([](Clock::time_point t) { std::this_thread::sleep_until(t); }), m_port(port),
      m_transfers(transfers)
{
}

void ClockSetter::sendNow(const QDateTime& moment)
{
    m_transfers.setDate(moment.date());
    m_transfers.setTime(moment.time());
}

QDateTime ClockSetter::sendInStep(Qt::TimeSpec spec)
{
    using namespace std::chrono;
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        const auto start = now();
        auto boundary = floor<seconds>(start) + seconds(1);
        if (boundary - start < DateLead)
            boundary += seconds(1);
        const qint64 secs = duration_cast<seconds>(boundary.time_since_epoch()).count();
        QDateTime moment = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
        if (spec != Qt::UTC)
            moment = moment.toLocalTime();
        m_transfers.setDate(moment.date());
        // A date frame that took longer than its lead (a slow adapter) would put the time
        // frame late: start over with a later second, a few times at most.
        if (now() >= boundary && attempt < Attempts)
            continue;

        // Hold the time frame inside the open link, just before its first byte: opening and
        // configuring the port then cannot delay it past the boundary.
        const auto handler = m_port.afterOpen;
        m_port.afterOpen = [&](ComPort& port) {
            if (handler)
                handler(port);
            sleepUntil(boundary);
        };
        try {
            m_transfers.setTime(moment.time());
        } catch (...) {
            m_port.afterOpen = handler;
            throw;
        }
        m_port.afterOpen = handler;
        return moment;
    }
}
