/*
 * Asks the kernel how good this PC's clock is and turns the answer into a yes or no and a sentence
 * for the user. A snapshot is taken once by ofKernel(); right() and problem() then judge only its
 * fields, by the same three tests, so problem() is empty exactly when right() is true.
 */
#include "PcClockState.h"

#include <cerrno>
#include <cstring>
#include <sys/timex.h>

bool PcClockState::right() const
{
    return readable && synchronised && estimatedErrorUs <= MaxErrorUs;
}

QString PcClockState::duration(qint64 microseconds)
{
    // Whole units are cut, not rounded: 16'900'000 gives "16 s" and 1'999 gives "1 ms". Only the
    // range from 1 s to below 10 s keeps a decimal.
    if (microseconds >= 10'000'000)
        return tr("%1 s").arg(microseconds / 1'000'000);
    if (microseconds >= 1'000'000)
        return tr("%1 s").arg(double(microseconds) / 1e6, 0, 'f', 1);
    if (microseconds >= 1000)
        return tr("%1 ms").arg(microseconds / 1000);
    return tr("%1 µs").arg(microseconds);
}

QString PcClockState::problem() const
{
    // Tested first, because after a failed query the other fields still hold their defaults and
    // say nothing about the clock.
    if (!readable)
        return tr("The state of this PC's clock cannot be read (%1), so it may be wrong.")
            .arg(failure);
    if (!synchronised)
        return tr("This PC's clock is not synchronised with a time server; the system estimates "
                  "its error at %1.")
            .arg(duration(estimatedErrorUs));
    if (estimatedErrorUs > MaxErrorUs)
        return tr("This PC's clock may be off by %1 (the system's estimate; more than %2 is "
                  "too much).")
            .arg(duration(estimatedErrorUs), duration(MaxErrorUs));
    return {};
}

PcClockState PcClockState::ofKernel()
{
    PcClockState state;
    struct timex status = {};
    status.modes = 0; // read only
    const int result = ::ntp_adjtime(&status);
    if (result < 0) {
        state.readable = false;
        state.failure = QString::fromLocal8Bit(std::strerror(errno));
        return state;
    }
    state.synchronised = result != TIME_ERROR && (status.status & STA_UNSYNC) == 0;
    state.estimatedErrorUs = status.esterror;
    return state;
}
