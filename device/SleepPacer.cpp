#include "SleepPacer.h"

#include <chrono>
#include <thread>

void SleepPacer::pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
