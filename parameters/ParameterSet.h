#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The device's whole configuration: 51 bytes, no header, no checksum. It is what the
// device sends and takes, and exactly what a parameter file holds.
constexpr std::size_t ParameterSetSize = 51;
using ParameterSet = std::array<std::uint8_t, ParameterSetSize>;

// Where each field lies is said once, in ParameterFieldTable. Positions no field covers are
// reserved: the program never reads or sets them, so whatever the device or a file put there
// travels on unchanged.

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
