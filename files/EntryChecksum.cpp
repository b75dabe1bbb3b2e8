#include "EntryChecksum.h"

#include <QtEndian>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// CRC-64/XZ (ECMA-182 polynomial, reflected), eight bytes a step (slicing by eight): a listing
// checks every entry it reads.
constexpr std::uint64_t Polynomial = 0xC96C5795D7870F42ULL;

using Tables = std::array<std::array<std::uint64_t, 256>, 8>;

constexpr Tables tables()
{
    Tables t{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        std::uint64_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ Polynomial : crc >> 1;
        t[0][i] = crc;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
    return t;
}

constexpr Tables Table = tables();

std::uint64_t crc64(const unsigned char* data, std::size_t size)
{
    std::uint64_t crc = ~std::uint64_t(0);
    while (size >= 8) {
        crc ^= qFromLittleEndian<quint64>(data);
        crc = Table[7][crc & 0xff] ^ Table[6][(crc >> 8) & 0xff] ^ Table[5][(crc >> 16) & 0xff] ^
              Table[4][(crc >> 24) & 0xff] ^ Table[3][(crc >> 32) & 0xff] ^
              Table[2][(crc >> 40) & 0xff] ^ Table[1][(crc >> 48) & 0xff] ^ Table[0][crc >> 56];
        data += 8;
        size -= 8;
    }
    while (size-- > 0)
        crc = Table[0][(crc ^ *data++) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// What the checksum is taken over, in one buffer: each number as eight bytes low first; each
// text as its length in UTF-16 units, then its units low byte first, so no two lists of texts
// read alike; the set's length and bytes, or a length no set has.
class Input
{
public:
    void add(quint64 value)
    {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + 8);
        qToLittleEndian(value, m_bytes.data() + at);
    }
    void add(const QString& text)
    {
        add(quint64(text.size()));
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + 2 * std::size_t(text.size()));
        unsigned char* out = m_bytes.data() + at;
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            *out++ = static_cast<unsigned char>(unit & 0xff);
            *out++ = static_cast<unsigned char>(unit >> 8);
        }
    }
    void add(const unsigned char* data, std::size_t size)
    {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + size);
        std::memcpy(m_bytes.data() + at, data, size);
    }
    std::uint64_t crc() const { return crc64(m_bytes.data(), m_bytes.size()); }
    void clear() { m_bytes.clear(); }

private:
    std::vector<unsigned char> m_bytes;
};

} // namespace

namespace EntryChecksum {

qint64 of(const LogEntry& entry)
{
    // One buffer a thread, kept from entry to entry.
    thread_local Input input;
    input.clear();
    input.add(entry.uuid);
    input.add(quint64(entry.timeMs));
    for (const QString* text :
         {&entry.host, &entry.user, &entry.frontEnd, &entry.operation, &entry.station, &entry.port,
          &entry.file, &entry.outcome, &entry.message})
        input.add(*text);
    if (entry.set) {
        input.add(quint64(entry.set->size()));
        input.add(entry.set->data(), entry.set->size());
    } else {
        input.add(~quint64(0)); // no bytes: never the length of any
    }
    return qint64(input.crc());
}

} // namespace EntryChecksum
