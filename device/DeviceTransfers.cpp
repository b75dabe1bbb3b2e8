#include "DeviceTransfers.h"

#include "BusyCursor.h"
#include "ComPort.h"
#include "LinkSession.h"
#include "OperationUi.h"
#include "Pacer.h"
#include "TransferStopped.h"

namespace {

constexpr std::uint8_t EndMark[] = {0xFF, 0x1B};

} // namespace

DeviceTransfers::DeviceTransfers(ComPort& port, ParameterSet& set, OperationUi& ui, Pacer& pacer)
    : m_port(port), m_set(set), m_ui(ui), m_pacer(pacer)
{
}

std::uint8_t DeviceTransfers::yearByte(int year)
{
    return static_cast<std::uint8_t>((year & 0xFF) + 48);
}

void DeviceTransfers::sendFrame(std::initializer_list<std::uint8_t> commandAndArguments)
{
    // The device takes its frames one write at a time.
    for (std::uint8_t byte : commandAndArguments)
        m_port.write(&byte, 1);
    for (std::uint8_t byte : EndMark)
        m_port.write(&byte, 1);
    m_pacer.mark(Pacer::Clock::now());
}

void DeviceTransfers::writeByte(std::uint8_t byte)
{
    checkStop();
    m_port.write(&byte, 1);
    m_pacer.mark(Pacer::Clock::now());
}

bool DeviceTransfers::readByte(std::uint8_t& byte)
{
    checkStop();
    // A byte that was already waiting arrived before this read began: its pause counts from
    // then, so the time spent between bytes (gauge, window) does not add up over the set.
    const Pacer::Clock::time_point start = Pacer::Clock::now();
    const bool waiting = m_port.inputWaiting();
    if (m_port.read(&byte, 1) < 1)
        return false;
    m_pacer.mark(waiting ? start : Pacer::Clock::now());
    return true;
}

void DeviceTransfers::checkStop()
{
    if (m_ui.stopRequested())
        throw TransferStopped();
}

TransferMessage DeviceTransfers::endSilent(LinkSession& session, BusyCursor& cursor)
{
    session.close();
    m_ui.setGauge(0);
    cursor.restore();
    m_ui.showMessage(TransferMessage::NoResponse);
    return TransferMessage::NoResponse;
}

DeviceTransfers::Comparison DeviceTransfers::compareWithSet()
{
    // Reads all 51 bytes even after a difference, so the device is never cut off mid-answer.
    bool allEqual = true;
    for (std::size_t i = 0; i < m_set.size(); ++i) {
        std::uint8_t byte = 0;
        if (!readByte(byte))
            return Comparison::Silent;
        m_ui.setGauge(static_cast<int>(i) + 50);
        m_pacer.pause(PauseAfterReceivedMs);
        if (byte != m_set[i])
            allEqual = false;
    }
    return allEqual ? Comparison::Equal : Comparison::Differs;
}

void DeviceTransfers::setTime(QTime time)
{
    LinkSession session(m_port);
    sendFrame({CmdSetTime, static_cast<std::uint8_t>(time.hour()),
               static_cast<std::uint8_t>(time.minute()), static_cast<std::uint8_t>(time.second())});
    session.close();
}

void DeviceTransfers::setDate(QDate date)
{
    LinkSession session(m_port);
    sendFrame({CmdSetDate, static_cast<std::uint8_t>(date.day()),
               static_cast<std::uint8_t>(date.month()), yearByte(date.year())});
    session.close();
}

TransferMessage DeviceTransfers::readParameters()
{
    BusyCursor cursor(m_ui);
    LinkSession session(m_port);
    sendFrame({CmdReadParameters});

    for (std::size_t i = 0; i < m_set.size(); ++i) {
        std::uint8_t byte = 0;
        if (!readByte(byte)) {
            // The gauge stays where the device fell silent.
            session.close();
            cursor.restore();
            m_ui.showMessage(TransferMessage::NoResponse);
            return TransferMessage::NoResponse;
        }
        m_ui.setGauge(static_cast<int>(i));
        m_set[i] = byte;
        m_pacer.pause(PauseAfterReceivedMs);
    }

    const Comparison secondCopy = compareWithSet();
    if (secondCopy == Comparison::Silent)
        return endSilent(session, cursor);

    cursor.restore();
    m_ui.setGauge(0);
    const TransferMessage answer = secondCopy == Comparison::Equal ? TransferMessage::ReadSuccessful
                                                                   : TransferMessage::ReadFailed;
    if (answer == TransferMessage::ReadSuccessful)
        m_ui.parameterSetToForm();
    m_ui.showMessage(answer);
    session.close();
    return answer;
}

TransferMessage DeviceTransfers::writeParameters()
{
    BusyCursor cursor(m_ui);
    m_ui.formToParameterSet();
    LinkSession session(m_port);
    sendFrame({CmdWriteParameters});

    m_pacer.pause(PauseAfterWrittenMs);
    m_ui.setGauge(0);
    for (std::size_t i = 0; i < m_set.size(); ++i) {
        writeByte(m_set[i]);
        m_ui.setGauge(static_cast<int>(i));
        m_pacer.pause(PauseAfterWrittenMs);
    }

    // The echo may have started arriving while we were still sending; the receive queue
    // holds it until now.
    const Comparison echo = compareWithSet();
    if (echo == Comparison::Silent)
        return endSilent(session, cursor);

    m_ui.setGauge(0);
    const TransferMessage answer =
        echo == Comparison::Equal ? TransferMessage::WriteSuccessful : TransferMessage::WriteFailed;
    m_ui.showMessage(answer);
    session.close();
    cursor.restore();
    return answer;
}
