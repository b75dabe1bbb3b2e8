#pragma once

#include "OperationUi.h"
#include "ParameterSet.h"

#include "Pacer.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

class BusyCursor;
class ComPort;
class LinkSession;
class OperationUi;

// The four exchanges with the device. Each opens the link, talks, and closes it again, on the
// calling thread. Link errors (EComPort) end an operation: the link is closed and the cursor
// restored on the way out, and the caller shows the error (after a write's command has gone
// out, with the line that the device may hold part of the set). A front end may stop a
// transfer between two bytes (OperationUi::stopRequested), or while the link opens and right
// before the command (OperationUi::stopBeforeSending: nothing is sent); either ends it the
// same way with TransferStopped.
class DeviceTransfers
{
public:
    static constexpr std::uint8_t CmdSetTime = 0x01;
    static constexpr std::uint8_t CmdSetDate = 0x02;
    static constexpr std::uint8_t CmdReadParameters = 0x03;
    static constexpr std::uint8_t CmdWriteParameters = 0x04;

    static constexpr int PauseAfterReceivedMs = 20;
    static constexpr int PauseAfterWrittenMs = 200;

    DeviceTransfers(ComPort& port, ParameterSet& set, OperationUi& ui, Pacer& pacer);

    // The link the transfers open and close (ClockSetter holds a frame inside it).
    ComPort& port() { return m_port; }

    void setTime(QTime time);
    void setDate(QDate date);
    // The same frames with the value taken once the link is open, right before the frame's
    // first byte (the time of a clock, say: opening a port may take a second).
    void setTime(const std::function<QTime()>& time);
    void setDate(const std::function<QDate()>& date);
    // Asks for the parameter set, which comes twice; only two agreeing copies reach the
    // fields, but the set holds the first copy from its first byte on, whatever the outcome.
    // Returns the device's answer, as the message shown.
    TransferMessage readParameters();
    // Collects the fields, sends the set byte by byte and checks the device's echo. Returns
    // the device's answer, as the message shown.
    TransferMessage writeParameters();

    // Off while a frame that must follow one already sent goes out (the second frame of a
    // clock pair): neither its open nor its first byte then asks the front end to stop.
    void setStoppable(bool on) { m_stoppable = on; }

    // The calendar year as the device counts it: years since 2000, modulo 256.
    static std::uint8_t yearByte(int year);

    // The line under a link failure in the middle of a write.
    static QString partialSetText();

private:
    enum class Comparison
    {
        Equal,
        Differs,
        Silent,
    };

    // Reads 51 bytes (a second copy or an echo) against the set, the gauge running 50 to 100.
    Comparison compareWithSet();
    // The device fell silent in a second copy or an echo: close, gauge to 0, tell.
    TransferMessage endSilent(LinkSession& session, BusyCursor& cursor);
    // The link opened for one operation, asking the front end whether to stop meanwhile.
    LinkSession openLink();
    // paced: the pause that follows counts from the moment the far end took the frame.
    void sendFrame(std::initializer_list<std::uint8_t> commandAndArguments, bool paced = false);
    void send(std::uint8_t byte);
    void writeByte(std::uint8_t byte);
    // One byte within the read time-out; false when the device stayed silent.
    bool readByte(std::uint8_t& byte);
    // Throws TransferStopped when the front end asked to stop.
    void checkStop();

    ComPort& m_port;
    ParameterSet& m_set;
    OperationUi& m_ui;
    Pacer& m_pacer;
    bool m_sent = false; // a byte of this operation has been handed to the link
    bool m_stoppable = true;
    // When the pause after the last byte read was due to end (none after a write).
    std::optional<Pacer::Clock::time_point> m_nextDue;
};
