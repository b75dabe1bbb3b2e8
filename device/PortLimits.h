#pragma once

#include <QtGlobal>

// The time-outs and the buffer every transport keeps (ComPort's contract): below ComPort and
// the transports alike.
namespace PortLimits {

// A read ends after ReadTimeoutMs, or ReadIntervalMs after the last byte that came.
constexpr int ReadTimeoutMs = 1000;
constexpr int ReadIntervalMs = 100;
// A write may take 100 ms a byte and 1000 ms more.
constexpr int WriteTimeoutPerByteMs = 100;
constexpr int WriteTimeoutMs = 1000;
constexpr int writeTimeoutMs(int count)
{
    return WriteTimeoutPerByteMs * count + WriteTimeoutMs;
}
// The most received bytes a transport keeps unread, as an adapter's buffer does.
constexpr qint64 BufferSize = 1024;

} // namespace PortLimits
