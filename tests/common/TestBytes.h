#pragma once

#include <QByteArray>
#include <iterator>

// The bytes of a parameter set, or of what a device received, as one comparable value
// (QCOMPARE shows it on a mismatch).
template <typename Bytes> QByteArray toBytes(const Bytes& bytes)
{
    static_assert(sizeof(*std::data(bytes)) == 1, "a sequence of bytes");
    return QByteArray(reinterpret_cast<const char*>(std::data(bytes)), qsizetype(std::size(bytes)));
}
