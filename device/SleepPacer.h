#pragma once

#include "Pacer.h"

#include <optional>

// Real pauses: the thread sleeps, using no CPU, until the pause since the last mark is over.
class SleepPacer : public Pacer
{
public:
    void mark(Clock::time_point at) override;
    void pause(int ms) override;

private:
    std::optional<Clock::time_point> m_mark;
};
