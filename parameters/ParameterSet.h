#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The device's whole configuration: 51 bytes, no header, no checksum. It is what the
// device sends and takes, and exactly what a parameter file holds.
constexpr std::size_t ParameterSetSize = 51;
using ParameterSet = std::array<std::uint8_t, ParameterSetSize>;

// Byte positions of the fields. Positions not named here are reserved: the program never
// reads or sets them, so whatever the device or a file put there travels on unchanged.
namespace ParameterPos {
constexpr std::size_t Alarm = 4;
constexpr std::size_t DigitalInput = 5;
constexpr std::size_t DisplayLight = 7;
constexpr std::size_t Rs232Mode = 8;
constexpr std::size_t PrintDateTime = 9;
constexpr std::size_t CorrectionX = 10;
constexpr std::size_t OffsetX = 11; // 4 bytes
constexpr std::size_t DataInterval = 18;
constexpr std::size_t KLimit0 = 20; // 9 x 2 bytes, K0 .. K8
constexpr std::size_t CorrectionY = 38;
constexpr std::size_t OffsetY = 39; // 4 bytes
constexpr std::size_t CorrectionZ = 45;
constexpr std::size_t OffsetZ = 46; // 4 bytes

constexpr std::size_t kLimit(std::size_t k)
{
    return KLimit0 + 2 * k;
}
} // namespace ParameterPos

constexpr std::size_t KLimitCount = 9;

// Encodings. Wider numbers are big-endian; narrower stores keep only the low bits.
namespace ParameterEncoding {
void putByte(ParameterSet& set, std::size_t pos, std::int32_t value);
std::uint8_t getByte(const ParameterSet& set, std::size_t pos);

void putFlag(ParameterSet& set, std::size_t pos, bool on);
// Only exactly 1 means on; the device may leave any other value there.
bool getFlag(const ParameterSet& set, std::size_t pos);

void putUInt16(ParameterSet& set, std::size_t pos, std::int32_t value);
std::uint16_t getUInt16(const ParameterSet& set, std::size_t pos);

void putInt32(ParameterSet& set, std::size_t pos, std::int32_t value);
std::int32_t getInt32(const ParameterSet& set, std::size_t pos);
} // namespace ParameterEncoding
