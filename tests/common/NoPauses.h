#pragma once

#include "Pacer.h"

// Transfers without the protocol's pauses, for tests that check what goes over the line,
// not when.
class NoPauses : public Pacer
{
public:
    void pause(int) override {}
};
