#pragma once

#include <chrono>

// Waits between bytes. The device needs the pauses; tests replace them to run fast.
//
// A pause counts from the last mark(): the transfer marks the moment a byte arrived or left,
// so the work it does in between (the gauge, the window's events) does not lengthen the
// transfer, while the device still gets at least the full pause.
class Pacer
{
public:
    virtual ~Pacer() = default;
    using Clock = std::chrono::steady_clock;

    // A byte arrived or left at `at` (now, or earlier for a byte that was already waiting).
    virtual void mark(Clock::time_point at) { static_cast<void>(at); }
    // Waits until ms have passed since the last mark (or from now, without one).
    virtual void pause(int ms) = 0;
};
