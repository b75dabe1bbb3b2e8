#pragma once

// Waits between bytes. The device needs the pauses; tests replace them to run fast.
//
// A pause counts from the last mark(): the transfer marks the moment a byte arrived or left,
// so the work it does in between (the gauge, the window's events) does not lengthen the
// transfer, while the device still gets at least the full pause.
class Pacer
{
public:
    virtual ~Pacer() = default;
    // A byte has just arrived or left.
    virtual void mark() {}
    // Waits until ms have passed since the last mark (or from now, without one).
    virtual void pause(int ms) = 0;
};
