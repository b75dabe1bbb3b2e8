#pragma once

#include "ParameterSet.h"

#include <cstdint>

// A parameter set whose every byte tells where it came from (seed + position), with the
// flags, the alarm level and the output format at values the device takes, so the window
// neither rewrites nor questions it.
inline ParameterSet setOf(int seed)
{
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(seed + int(i));
    set[4] = 4; // an alarm level the device takes
    set[5] = 1;
    set[7] = 0;
    set[8] = 2;
    set[9] = 1;
    return set;
}
