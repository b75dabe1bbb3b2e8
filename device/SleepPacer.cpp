#include "SleepPacer.h"

#include <thread>
#ifdef __linux__
#include <sys/prctl.h>
#endif

void SleepPacer::mark(Clock::time_point at)
{
    m_mark = at;
}

void SleepPacer::pause(int ms)
{
#ifdef __linux__
    // The default timer slack lets every sleep run up to 50 us long; over a hundred pauses
    // that would add up. Applies to the calling thread only.
    prctl(PR_SET_TIMERSLACK, 1UL);
#endif
    const auto from = m_mark.value_or(Clock::now());
    m_mark.reset();
    // sleep_until never returns early, so the device always gets the whole pause.
    std::this_thread::sleep_until(from + std::chrono::milliseconds(ms));
}
