#pragma once

#include "Pacer.h"

#include <chrono>
#include <optional>

// Real pauses: the thread sleeps, using no CPU, until the pause since the last mark is over.
class SleepPacer : public Pacer
{
public:
    void mark() override;
    void pause(int ms) override;

private:
    std::optional<std::chrono::steady_clock::time_point> m_mark;
};
