#pragma once

// Waits between bytes. The device needs the pauses; tests replace them to run fast.
class Pacer
{
public:
    virtual ~Pacer() = default;
    virtual void pause(int ms) = 0;
};
