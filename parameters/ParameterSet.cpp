/*
 * Packs numbers and flags into the parameter bytes and unpacks them, high byte first. Positions go
 * through at(), so one beyond the set throws instead of touching other memory.
 */
#include "ParameterSet.h"

namespace ParameterEncoding {

namespace {
// Work on the two's complement bit pattern so no signed shift or overflow is involved.
std::uint32_t bits(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}
std::uint8_t byteOf(std::uint32_t pattern, unsigned shift)
{
    return static_cast<std::uint8_t>((pattern >> shift) & 0xFFu);
}
} // namespace

void putByte(ParameterSet& set, std::size_t pos, std::int32_t value)
{
    // 300 is stored as 44, and -1 as 255.
    set.at(pos) = byteOf(bits(value), 0);
}

std::uint8_t getByte(const ParameterSet& set, std::size_t pos)
{
    return set.at(pos);
}

void putFlag(ParameterSet& set, std::size_t pos, bool on)
{
    set.at(pos) = on ? 1 : 0;
}

bool getFlag(const ParameterSet& set, std::size_t pos)
{
    return set.at(pos) == 1;
}

void putUInt16(ParameterSet& set, std::size_t pos, std::int32_t value)
{
    // 600 is 0x0258, stored as 0x02 and then 0x58.
    set.at(pos) = byteOf(bits(value), 8);
    set.at(pos + 1) = byteOf(bits(value), 0);
}

std::uint16_t getUInt16(const ParameterSet& set, std::size_t pos)
{
    // The byte is promoted to int before the shift, so its bits are not lost.
    return static_cast<std::uint16_t>(set.at(pos) << 8 | set.at(pos + 1));
}

void putInt32(ParameterSet& set, std::size_t pos, std::int32_t value)
{
    // The shifts run 24, 16, 8, 0, so -82000 is stored as FF FE BF B0.
    for (unsigned i = 0; i < 4; ++i)
        set.at(pos + i) = byteOf(bits(value), 24 - 8 * i);
}

std::int32_t getInt32(const ParameterSet& set, std::size_t pos)
{
    std::uint32_t pattern = 0;
    for (unsigned i = 0; i < 4; ++i)
        pattern = pattern << 8 | set.at(pos + i);
    // Modular conversion, as C++20 defines it.
    return static_cast<std::int32_t>(pattern);
}

} // namespace ParameterEncoding
