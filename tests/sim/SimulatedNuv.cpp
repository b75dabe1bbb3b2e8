#include "SimulatedNuv.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace {
constexpr std::uint8_t EndMark1 = 0xFF;
constexpr std::uint8_t EndMark2 = 0x1B;

// Adds to the flags already set instead of replacing them, so passing 0 leaves that group as it
// was.
void setFlags(int fd, int fdFlags, int statusFlags)
{
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | fdFlags);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | statusFlags);
}
} // namespace

SimulatedNuv::SimulatedNuv()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    m_portName = QString::fromLocal8Bit(name);

    // Raw from the start, so nothing sent before the program configures the port echoes back.
    termios raw{};
    ::tcgetattr(m_slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(m_slave, TCSANOW, &raw);

    // The thread reads and writes the master while it holds m_mutex. A blocking write on a full
    // port queue would stall every caller that needs the mutex. Close-on-exec keeps child
    // processes from holding an end open.
    setFlags(m_master, FD_CLOEXEC, O_NONBLOCK);
    setFlags(m_slave, FD_CLOEXEC, 0);
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));

    // Started last, because run() uses the descriptors straight away.
    m_thread = std::thread([this] { run(); });
}

SimulatedNuv::~SimulatedNuv()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // The order matters: the flag is set first, the wake ends a running poll early, and only after
    // the join are the descriptors closed that the thread was using.
    wake();
    m_thread.join();
    closeMaster();
    ::close(m_slave);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

QString SimulatedNuv::portName() const
{
    // Set in the constructor and not changed later, so no lock is needed.
    return m_portName;
}

void SimulatedNuv::setParameterSet(const ParameterSet& set)
{
    std::lock_guard lock(m_mutex);
    m_set = set;
}

ParameterSet SimulatedNuv::parameterSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

ParameterSet SimulatedNuv::lastWritten() const
{
    std::lock_guard lock(m_mutex);
    return m_lastWritten;
}

int SimulatedNuv::writesCompleted() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::array<std::uint8_t, 3> SimulatedNuv::lastTime() const
{
    std::lock_guard lock(m_mutex);
    return m_lastTime;
}

std::array<std::uint8_t, 3> SimulatedNuv::lastDate() const
{
    std::lock_guard lock(m_mutex);
    return m_lastDate;
}

// Fault, n and both counters change under one lock, so the thread never pairs a new fault with an
// old n. Parser state and queued bytes stay, so a half-received frame goes on under the new fault.
void SimulatedNuv::setFault(Fault fault, int n)
{
    std::lock_guard lock(m_mutex);
    m_fault = fault;
    m_n = n;
    m_receivedSinceFault = 0;
    m_sentSinceFault = 0;
}

void SimulatedNuv::setEchoDelayMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_echoDelayMs = std::max(0, ms);
}

void SimulatedNuv::setPaceMs(int ms)
{
    std::lock_guard lock(m_mutex);
    // Negative values count as 0, and with 0 queue() marks bytes to leave together.
    m_paceMs = std::max(0, ms);
}

std::vector<SimulatedNuv::Received> SimulatedNuv::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<std::uint8_t> SimulatedNuv::receivedBytes() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(m_received.size());
    for (const Received& r : m_received)
        bytes.push_back(r.byte);
    return bytes;
}

void SimulatedNuv::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

bool SimulatedNuv::waitForReceived(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // True at once if enough bytes are already there, false on timeout. The predicate runs under
    // the mutex, so it sees whole chunks as run() took them.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= count; });
}

void SimulatedNuv::send(const std::vector<std::uint8_t>& bytes)
{
    {
        std::lock_guard lock(m_mutex);
        for (std::uint8_t b : bytes)
            m_out.push_back({b, true});
    }
    wake();
}

int SimulatedNuv::queuedForProgram() const
{
    int count = 0;
    // The program and this descriptor share one terminal, so the count covers what the program has
    // yet to read. A failed call gives -1.
    if (::ioctl(m_slave, FIONREAD, &count) != 0)
        return -1;
    return count;
}

termios SimulatedNuv::lineSettings() const
{
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    return settings;
}

void SimulatedNuv::hangUp()
{
    std::unique_lock lock(m_mutex);
    m_hangUpRequested = true;
    lock.unlock();
    wake();
    lock.lock();
    // Waiting releases the mutex so that the thread can close the master. If it is already closed,
    // this returns at once.
    m_changed.wait(lock, [&] { return m_master < 0; });
}

bool SimulatedNuv::hungUp() const
{
    std::lock_guard lock(m_mutex);
    return m_master < 0;
}

void SimulatedNuv::wake()
{
    const char c = 0;
    // The result can be ignored: a write fails on a full pipe, and a full pipe already makes poll
    // return.
    [[maybe_unused]] auto n = ::write(m_wake[1], &c, 1);
}

// Only the serving thread (or the destructor after it ended) closes the master, so no
// descriptor is closed under a running poll.
void SimulatedNuv::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    // Bytes left here would give run() a timeout of zero again and again with no port to write to.
    m_out.clear();
    m_changed.notify_all();
}

double SimulatedNuv::cpuSeconds()
{
    // Reads the CPU clock of the serving thread, not of the caller; 0.0 if either call fails.
    clockid_t clock{};
    timespec ts{};
    if (pthread_getcpuclockid(m_thread.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &ts) != 0)
        return 0.0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Each round works out a timeout under the mutex, polls without it so that callers can get in,
// then handles what happened under the mutex again.
void SimulatedNuv::run()
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        int timeoutMs = 100;
        int master = -1;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            master = m_master;
            if (!m_out.empty()) {
                // The cast drops fractions: with 0.6 ms left it gives 0, and the added 1 lets poll
                // sleep instead of spinning. A time 5 ms past gives -4, clamped to 0.
                auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_nextSend -
                                                                                  Clock::now());
                timeoutMs = int(std::clamp<long long>(wait.count() + 1, 0, 100));
            }
        }
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {master, POLLIN, 0}};
        ::poll(fds, master >= 0 ? 2 : 1, timeoutMs);

        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Empties the pipe, however many wakes have gathered; a byte left in it would end the
            // next poll at once.
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }

        std::lock_guard lock(m_mutex);
        // Checked again, since the flag may have been set during the poll.
        if (m_stop)
            return;
        if (m_hangUpRequested) {
            m_hangUpRequested = false;
            closeMaster();
            continue;
        }
        if (m_master < 0)
            continue;

        if (fds[1].revents & POLLIN) {
            std::uint8_t buf[256];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            // takeByte may close the master under HangUpAfterN; the rest of the buffer is then
            // dropped. A failed read gives -1 and the loop does not run.
            for (ssize_t i = 0; i < n && m_master >= 0; ++i)
                takeByte(buf[i]);
            m_changed.notify_all();
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while the simulator holds the slave open; avoid spinning anyway.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (m_master >= 0)
            sendDue(Clock::now());
    }
}

void SimulatedNuv::takeByte(std::uint8_t b)
{
    m_received.push_back({std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - m_start)
                              .count(),
                          b});
    ++m_receivedSinceFault;

    switch (m_state) {
    case State::Idle:
        m_command = b;
        if (b == 0x01 || b == 0x02) {
            m_args.clear();
            m_state = State::Args;
        } else if (b == 0x03 || b == 0x04) {
            m_state = State::EndFF;
        }
        break;
    case State::Args:
        m_args.push_back(b);
        if (m_args.size() == 3)
            m_state = State::EndFF;
        break;
    case State::EndFF:
    case State::End1B: {
        const bool expected = b == (m_state == State::EndFF ? EndMark1 : EndMark2);
        if (!expected) {
            // Broken frame: drop it and look at this byte as the start of a new one.
            m_state = State::Idle;
            m_received.pop_back();
            --m_receivedSinceFault;
            takeByte(b);
            return;
        }
        if (m_state == State::EndFF)
            m_state = State::End1B;
        else
            execute();
        break;
    }
    case State::WriteData: {
        const std::size_t pos = m_writeData.size();
        m_writeData.push_back(b);
        std::uint8_t echo = b;
        if (m_fault == Fault::EchoDiffers && pos == std::size_t(m_n))
            echo = std::uint8_t(~b);
        const bool cut = m_fault == Fault::AnswerOnlyN && pos >= std::size_t(m_n);
        if (m_fault != Fault::Silent && m_fault != Fault::Burst && !cut) {
            if (m_echoDelayMs > 0) {
                if (m_out.empty())
                    m_nextSend =
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(m_echoDelayMs);
                m_out.push_back({echo, false});
            } else {
                queue({echo}, true);
            }
        }
        if (m_writeData.size() == ParameterSetSize) {
            std::copy(m_writeData.begin(), m_writeData.end(), m_lastWritten.begin());
            ++m_writes;
            m_state = State::Idle;
            if (m_fault == Fault::Burst)
                queue(m_writeData, true);
        }
        break;
    }
    }

    if (m_fault == Fault::HangUpAfterN && m_receivedSinceFault >= std::size_t(m_n))
        closeMaster();
}

void SimulatedNuv::execute()
{
    m_state = State::Idle;
    switch (m_command) {
    case 0x01:
        std::copy(m_args.begin(), m_args.end(), m_lastTime.begin());
        break;
    case 0x02:
        std::copy(m_args.begin(), m_args.end(), m_lastDate.begin());
        break;
    case 0x03: {
        if (m_fault == Fault::Silent)
            break;
        std::vector<std::uint8_t> answer(m_set.begin(), m_set.end());
        answer.insert(answer.end(), m_set.begin(), m_set.end());
        // The second copy starts at 51, so n = 7 inverts index 58.
        if (m_fault == Fault::SecondCopyDiffers && m_n >= 0 && m_n < int(ParameterSetSize))
            answer[ParameterSetSize + std::size_t(m_n)] ^= 0xFF;
        // n = 70 leaves the first copy and 19 bytes of the second; above 102 nothing is cut.
        if (m_fault == Fault::AnswerOnlyN)
            answer.resize(std::min(answer.size(), std::size_t(std::max(0, m_n))));
        queue(answer, m_fault == Fault::Burst);
        break;
    }
    case 0x04:
        m_writeData.clear();
        m_state = State::WriteData;
        break;
    default:
        break;
    }
}

void SimulatedNuv::queue(const std::vector<std::uint8_t>& bytes, bool atOnce)
{
    // An idle queue may send right away. If bytes are waiting, the new ones line up behind them
    // and the running gap is kept.
    if (m_out.empty())
        m_nextSend = std::chrono::steady_clock::now();
    for (std::uint8_t b : bytes)
        m_out.push_back({b, atOnce || m_paceMs == 0});
}

void SimulatedNuv::sendDue(std::chrono::steady_clock::time_point now)
{
    while (!m_out.empty() && now >= m_nextSend && m_master >= 0) {
        // Bytes meant to go together leave in one write; paced bytes one at a time.
        const bool paced = !m_out.front().atOnce;
        std::size_t count = 1;
        while (!paced && count < m_out.size() && m_out[count].atOnce)
            ++count;
        if (m_fault == Fault::HangUpAfterN) {
            const std::size_t limit = std::size_t(std::max(0, m_n));
            count = std::min(count, limit - std::min(limit, m_sentSinceFault));
            if (count == 0) {
                closeMaster();
                return;
            }
        }
        std::vector<std::uint8_t> chunk(count);
        for (std::size_t i = 0; i < count; ++i)
            chunk[i] = m_out[i].byte;

        const ssize_t n = ::write(m_master, chunk.data(), chunk.size());
        if (n <= 0)
            return; // the port's queue is full (or the far end is going); retry after a poll
        const std::size_t sent = std::size_t(n);
        m_out.erase(m_out.begin(), m_out.begin() + std::ptrdiff_t(sent));
        m_sentSinceFault += sent;
        if (m_fault == Fault::HangUpAfterN && m_sentSinceFault >= std::size_t(std::max(0, m_n))) {
            closeMaster();
            return;
        }
        if (sent < count)
            return;
        if (paced)
            m_nextSend =
                now + std::chrono::milliseconds(m_echoDelayMs > 0 ? m_echoDelayMs : m_paceMs);
    }
}
