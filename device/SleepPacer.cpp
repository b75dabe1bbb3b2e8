#include "SleepPacer.h"

#include <thread>

void SleepPacer::mark()
{
    m_mark = std::chrono::steady_clock::now();
}

void SleepPacer::pause(int ms)
{
    const auto from = m_mark.value_or(std::chrono::steady_clock::now());
    m_mark.reset();
    // sleep_until never returns early, so the device always gets the whole pause.
    std::this_thread::sleep_until(from + std::chrono::milliseconds(ms));
}
