#include "DeviceTransfers.h"

#include "BusyCursor.h"
#include "ComPort.h"
#include "EComPort.h"
#include "LinkSession.h"
#include "OperationUi.h"
#include "Pacer.h"
#include "TransferStopped.h"

#include <QCoreApplication>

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

LinkSession DeviceTransfers::openLink()
{
    m_sent = false;
    m_nextDue.reset();
    return LinkSession(m_port, [this] { return m_stoppable && m_ui.stopBeforeSending(); });
}

void DeviceTransfers::sendFrame(std::initializer_list<std::uint8_t> commandAndArguments, bool paced)
{
    // The last moment a stop leaves the device as it was.
    if (m_stoppable && m_ui.stopBeforeSending())
        throw TransferStopped(TransferStopped::When::BeforeSending);
    // The device takes its frames one write at a time.
    for (std::uint8_t byte : commandAndArguments)
        send(byte);
    for (std::uint8_t byte : EndMark)
        send(byte);
    if (paced)
        m_port.awaitDelivery();
    m_pacer.mark(Pacer::Clock::now());
}

void DeviceTransfers::send(std::uint8_t byte)
{
    m_port.write(&byte, 1);
    m_sent = true;
    m_nextDue.reset();
}

void DeviceTransfers::writeByte(std::uint8_t byte)
{
    checkStop();
    send(byte);
    // Over a network the pause must hold where the device is, not where the byte left: it
    // counts from the moment the far end took the byte (at once on a local port).
    m_port.awaitDelivery();
    m_pacer.mark(Pacer::Clock::now());
}

bool DeviceTransfers::readByte(std::uint8_t& byte)
{
    checkStop();
    const Pacer::Clock::time_point start = Pacer::Clock::now();
    const bool waiting = m_port.inputWaiting();
    if (m_port.read(&byte, 1) < 1)
        return false;
    // A byte that was already waiting arrived before this read began: its pause counts from
    // then, so the time spent between bytes (gauge, window) does not add up over the set.
    // When it was there by the time the last pause was due to end, it counts from that
    // moment: a pause that ended late (a loaded machine wakes the thread late) does not push
    // every later one back. The device sends a read's answer at its own pace and never waits
    // for these pauses.
    Pacer::Clock::time_point at = waiting ? start : Pacer::Clock::now();
    if (waiting && m_nextDue && *m_nextDue <= start)
        at = *m_nextDue;
    m_pacer.mark(at);
    m_nextDue = at + std::chrono::milliseconds(PauseAfterReceivedMs);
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

QString DeviceTransfers::partialSetText()
{
    return QCoreApplication::translate(
        "DeviceTransfers", "The NUV may hold part of the new parameter set: write the whole set "
                           "again once the link works.");
}

void DeviceTransfers::setTime(QTime time)
{
    setTime([time] { return time; });
}

void DeviceTransfers::setDate(QDate date)
{
    setDate([date] { return date; });
}

void DeviceTransfers::setTime(const std::function<QTime()>& at)
{
    LinkSession session = openLink();
    const QTime time = at();
    sendFrame({CmdSetTime, static_cast<std::uint8_t>(time.hour()),
               static_cast<std::uint8_t>(time.minute()), static_cast<std::uint8_t>(time.second())});
    session.close();
}

void DeviceTransfers::setDate(const std::function<QDate()>& at)
{
    LinkSession session = openLink();
    const QDate date = at();
    sendFrame({CmdSetDate, static_cast<std::uint8_t>(date.day()),
               static_cast<std::uint8_t>(date.month()), yearByte(date.year())});
    session.close();
}

TransferMessage DeviceTransfers::readParameters()
{
    BusyCursor cursor(m_ui);
    LinkSession session = openLink();
    // The answer's time-out counts from the moment the far end took the command.
    sendFrame({CmdReadParameters}, true);
    // The two copies are all that is left of this session.
    m_port.lastExchange(static_cast<int>(2 * m_set.size()));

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
    LinkSession session = openLink();
    Comparison echo = Comparison::Silent;
    try {
        sendFrame({CmdWriteParameters}, true);

        m_pacer.pause(PauseAfterWrittenMs);
        m_ui.setGauge(0);
        for (std::size_t i = 0; i < m_set.size(); ++i) {
            writeByte(m_set[i]);
            m_ui.setGauge(static_cast<int>(i));
            m_pacer.pause(PauseAfterWrittenMs);
        }

        // The echo may have started arriving while we were still sending; the receive queue
        // holds it until now.
        echo = compareWithSet();
    } catch (const EComPort& e) {
        // Once the command has gone out, the device may have taken some of the bytes.
        if (m_sent)
            throw e.withRemedy(partialSetText());
        throw;
    }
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
