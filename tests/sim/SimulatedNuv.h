#pragma once

#include "ParameterSet.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <termios.h>
#include <thread>
#include <vector>

// Stand-in for the NUV device on the far end of a pseudo-terminal. The program opens
// portName() like any serial port; a background thread serves the device side:
//   01 h m s FF 1B   set time (no answer)
//   02 d m y FF 1B   set date (no answer)
//   03 FF 1B         answer the parameter set twice (102 bytes), paced one byte per pace
//   04 FF 1B + 51    take a parameter set; each byte is echoed as soon as it arrives
// Bytes that do not form a frame are recorded and otherwise ignored.
// The simulator keeps its own descriptor of the port open (in raw mode), so the program may
// open and close the port as often as it likes without the far end seeing a hang-up.
class SimulatedNuv
{
public:
    enum class Fault
    {
        None,
        Silent,            // records, never answers
        AnswerOnlyN,       // a read answers only the first n of 102 bytes; a write echoes n
        SecondCopyDiffers, // a read's second copy has position n inverted
        EchoDiffers,       // a write's echo has position n inverted
        Burst,             // a read's 102 bytes in one go; a write's echo in one go at the end
        HangUpAfterN,      // closes its side once n bytes were received or n bytes were sent
    };
    struct Received
    {
        qint64 elapsedMs; // since the simulator was created
        std::uint8_t byte;
    };

    SimulatedNuv();
    ~SimulatedNuv();
    SimulatedNuv(const SimulatedNuv&) = delete;
    SimulatedNuv& operator=(const SimulatedNuv&) = delete;

    QString portName() const; // e.g. "/dev/pts/7"

    void setParameterSet(const ParameterSet& set); // what a read answers
    ParameterSet parameterSet() const;
    ParameterSet lastWritten() const; // the 51 bytes of the last complete write command
    int writesCompleted() const;
    std::array<std::uint8_t, 3> lastTime() const; // h m s of the last set-time frame
    std::array<std::uint8_t, 3> lastDate() const; // d m y of the last set-date frame

    // n: byte count for AnswerOnlyN / HangUpAfterN, position for the *Differs faults.
    // Counting for HangUpAfterN starts anew with this call.
    void setFault(Fault fault, int n = 0);
    void setPaceMs(int ms); // gap between answer bytes; 1 ms by default
    // The gap between a write's echoes, the first one late by as much (0 by default): a slow
    // station whose write still succeeds while the gap stays below the program's read
    // time-out.
    void setEchoDelayMs(int ms);

    std::vector<Received> received() const;
    std::vector<std::uint8_t> receivedBytes() const;
    void clearReceived();
    // count: bytes recorded since creation or the last clearReceived().
    bool waitForReceived(std::size_t count, int timeoutMs) const;

    // Sends bytes at once, outside any protocol (e.g. noise while the port is closed).
    void send(const std::vector<std::uint8_t>& bytes);
    // Bytes that reached the port's input queue and nobody read yet.
    int queuedForProgram() const;
    // The line settings of the port as the program left them.
    termios lineSettings() const;

    void hangUp(); // closes the far end now; the port then reports a hang-up to the program
    bool hungUp() const;

    // CPU time the simulator's own thread has used, so a benchmark can leave it out.
    double cpuSeconds();

private:
    enum class State
    {
        Idle,
        Args,
        EndFF,
        End1B,
        WriteData
    };
    struct Out
    {
        std::uint8_t byte;
        bool atOnce;
    };

    void run();
    void takeByte(std::uint8_t b); // with m_mutex held
    void execute();                // with m_mutex held
    void queue(const std::vector<std::uint8_t>& bytes, bool atOnce);
    void sendDue(std::chrono::steady_clock::time_point now);
    void closeMaster();
    void wake();

    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    QString m_portName;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stop = false;
    bool m_hangUpRequested = false;

    ParameterSet m_set{};
    ParameterSet m_lastWritten{};
    int m_writes = 0;
    std::array<std::uint8_t, 3> m_lastTime{};
    std::array<std::uint8_t, 3> m_lastDate{};
    Fault m_fault = Fault::None;
    int m_n = 0;
    std::size_t m_receivedSinceFault = 0;
    std::size_t m_sentSinceFault = 0;
    int m_paceMs = 1;
    int m_echoDelayMs = 0;

    std::vector<Received> m_received;
    State m_state = State::Idle;
    std::uint8_t m_command = 0;
    std::vector<std::uint8_t> m_args;
    std::vector<std::uint8_t> m_writeData;
    std::deque<Out> m_out;
    std::chrono::steady_clock::time_point m_nextSend{};
};
