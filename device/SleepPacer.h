#pragma once

#include "Pacer.h"

// Real pauses: the thread sleeps, using no CPU.
class SleepPacer : public Pacer
{
public:
    void pause(int ms) override;
};
