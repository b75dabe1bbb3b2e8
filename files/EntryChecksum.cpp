#include "EntryChecksum.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace {

// CRC-64/XZ (ECMA-182 polynomial, reflected).
constexpr std::uint64_t Polynomial = 0xC96C5795D7870F42ULL;

constexpr std::array<std::uint64_t, 256> table()
{
    std::array<std::uint64_t, 256> t{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        std::uint64_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ Polynomial : crc >> 1;
        t[i] = crc;
    }
    return t;
}

constexpr std::array<std::uint64_t, 256> Table = table();

class Crc
{
public:
    void add(const char* data, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i)
            m_crc = Table[(m_crc ^ std::uint8_t(data[i])) & 0xff] ^ (m_crc >> 8);
    }
    void add(quint64 value)
    {
        char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = char(value >> (8 * i));
        add(bytes, 8);
    }
    // Each text with its length, so that no two lists of texts read alike.
    void add(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        add(quint64(utf8.size()));
        add(utf8.constData(), utf8.size());
    }
    std::uint64_t value() const { return ~m_crc; }

private:
    std::uint64_t m_crc = ~std::uint64_t(0);
};

} // namespace

namespace EntryChecksum {

QString of(const LogEntry& entry)
{
    Crc crc;
    crc.add(entry.uuid);
    crc.add(quint64(entry.timeMs));
    for (const QString* text :
         {&entry.host, &entry.user, &entry.frontEnd, &entry.operation, &entry.station, &entry.port,
          &entry.file, &entry.outcome, &entry.message})
        crc.add(*text);
    if (entry.set) {
        crc.add(quint64(entry.set->size()));
        crc.add(reinterpret_cast<const char*>(entry.set->data()), qsizetype(entry.set->size()));
    } else {
        crc.add(~quint64(0)); // no bytes: never the length of any
    }
    return QStringLiteral("%1").arg(crc.value(), 16, 16, QLatin1Char('0'));
}

} // namespace EntryChecksum
