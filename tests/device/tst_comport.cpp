/*
 * Runs ComPort against a simulated device on a pseudo-terminal: opening and exclusive use, line
 * settings, byte transport, time-outs, hang-ups and the RTS and DTR switches; the order of the
 * port list is checked too. Handlers are attached before the port is opened, because they run
 * inside setConnected. Tests that send bytes of their own set the simulator to Silent, so no
 * protocol answer mixes with them, and several wait until those bytes are queued before they open
 * or read. Where the modem lines matter, a subclass records each switch and returns a chosen
 * system error.
 */
#include "ComPort.h"
#include "NuvLink.h"
#include "SerialPortList.h"
#include "SimulatedNuv.h"

#include <QElapsedTimer>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

// Waits without running the event loop, so the adapter cannot pick the bytes up early.
bool waitQueued(const SimulatedNuv& sim, int count)
{
    // Polls for at least two seconds before giving up. The count covers everything still unread,
    // so bytes left from an earlier send have to be included: three old ones and one new one make
    // 4.
    for (int i = 0; i < 2000; ++i) {
        if (sim.queuedForProgram() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The program's way of opening: its handlers attached, then the simulated device's port.
void openOn(ComPort& port, const SimulatedNuv& sim)
{
    // Has to come before setConnected(true): afterOpen runs during the open, so a handler attached
    // later would miss it and stale bytes would stay queued.
    SetUpNuvLink(port);
    port.setPort(sim.portName());
    port.setConnected(true);
}

// Watches the modem lines; pseudo-terminals have none, so the switches are recorded here and
// answered with a chosen system error (ENOTTY is what a pseudo-terminal answers).
class LinePort : public ComPort
{
public:
    explicit LinePort(int error = ENOTTY) : m_error(error) {}

    // Kept in call order and not cleared by an open or a close; a test clears it between phases to
    // compare one phase alone.
    std::vector<std::pair<char, bool>> switches; // 'R' or 'D', on

protected:
    // Records the switch before returning the error, so a refused one is listed too. ComPort
    // judges the returned code: ENOTTY is tolerated, while EIO and EINVAL make the open fail.
    int switchLine(Line line, bool on) override
    {
        switches.emplace_back(line == Line::Rts ? 'R' : 'D', on);
        return m_error;
    }

private:
    int m_error;
};
} // namespace

class TestComPort : public QObject
{
    Q_OBJECT

private slots:
    void startsClosedOnCom1();
    void openFailure_data();
    void openFailure();
    void portInUseIsNotShared();
    void failedOpenReleasesPort_data();
    void failedOpenReleasesPort();
    void lineSettingsAtFarEnd();
    void everyByteValuePassesUnchanged();
    void bytesBeforeOpenArePurged_data();
    void bytesBeforeOpenArePurged();
    void silentFarEndGivesZeroAfterTimeout();
    void burstIsReadOnePerCall();
    void openingOrClosingTwiceIsHarmless();
    void closedLinkRefusesTraffic_data();
    void closedLinkRefusesTraffic();
    void farEndGone_data();
    void farEndGone();
    void lineOrder();
    void lineFailure_data();
    void lineFailure();
    void portListOrder_data();
    void portListOrder();
};

void TestComPort::startsClosedOnCom1()
{
    ComPort port;
    QCOMPARE(port.port(), QStringLiteral("COM1"));
    QVERIFY(!port.connected());
}

void TestComPort::openFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("name of an absent port") << QStringLiteral("NUVCOM99");
    QTest::newRow("absent path") << QStringLiteral("/dev/nuv-absent-port");
}

void TestComPort::openFailure()
{
    QFETCH(QString, name);
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(name);
    try {
        port.setConnected(true);
        // QFAIL ends the test here, so the checks after the catch block run only when EComPort was
        // thrown.
        QFAIL("opening an absent port succeeded");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), QStringLiteral("Unable to open com port"));
        // The first line is the reason with the system's reason; the second says what to do.
        const QStringList lines = e.text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Unable to open com port (")), e.what());
        QVERIFY2(lines[0].endsWith(QLatin1Char(')')), e.what());
        // The opening text has 25 characters and the closing bracket is one more, so an empty
        // reason would give 26. A size above 27 asks for at least two characters between the
        // brackets.
        QVERIFY2(lines[0].size() > 27, e.what()); // the system's reason is there
        QVERIFY2(lines[1].contains(QStringLiteral("unplugged")), e.what());
    }
    QVERIFY(!port.connected());
    port.setConnected(false); // closing the closed link is harmless

    // The same component works once a present port is chosen.
    SimulatedNuv sim;
    port.setPort(sim.portName());
    port.setConnected(true);
    QVERIFY(port.connected());
}

void TestComPort::portInUseIsNotShared()
{
    SimulatedNuv sim;
    ComPort first;
    ComPort second;
    first.setPort(sim.portName());
    second.setPort(sim.portName());

    first.setConnected(true);
    try {
        second.setConnected(true);
        QFAIL("a port in use was shared");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), QStringLiteral("Unable to open com port"));
    }
    QVERIFY(!second.connected());
    // The failed attempt took nothing away from the holder.
    QVERIFY_THROWS_EXCEPTION(EComPort, second.setConnected(true));
    // One byte through the first link, sent after two refused attempts by the second, shows that
    // the holder's connection still carries data.
    const std::uint8_t b = 0x5A;
    QCOMPARE(first.write(&b, 1), 1);
    QVERIFY(sim.waitForReceived(1, 2000));

    // The holder's close is what frees the port; the second link then opens with the name it
    // already has.
    first.setConnected(false);
    second.setConnected(true);
    QVERIFY(second.connected());
}

void TestComPort::failedOpenReleasesPort_data()
{
    QTest::addColumn<bool>("lineFails");
    QTest::addColumn<QString>("reason");
    QTest::newRow("lines cannot be dropped")
        << true << QStringLiteral("EscapeCommFunction function failed");
    QTest::newRow("after-open handler fails")
        << false << QStringLiteral("PurgeComm function failed");
}

void TestComPort::failedOpenReleasesPort()
{
    QFETCH(bool, lineFails);
    QFETCH(QString, reason);

    SimulatedNuv sim;
    // EIO makes switching the lines off fail during the open. ENOTTY is tolerated, so in the other
    // row the open gets as far as afterOpen, which throws.
    LinePort failing(lineFails ? EIO : ENOTTY);
    failing.setPort(sim.portName());
    failing.afterOpen = [&reason](ComPort&) { throw EComPort(reason, QStringLiteral("test")); };
    try {
        failing.setConnected(true);
        QFAIL("open succeeded");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), reason);
        QVERIFY2(e.text().startsWith(reason + QStringLiteral(" (")), e.what());
    }
    QVERIFY(!failing.connected());

    // The failed link still exists here, so this open succeeds only if the failure itself released
    // the port, not the destructor.
    ComPort other;
    other.setPort(sim.portName());
    other.setConnected(true);
    QVERIFY(other.connected());
}

void TestComPort::lineSettingsAtFarEnd()
{
    SimulatedNuv sim;
    ComPort port;
    openOn(port, sim);

    const termios t = sim.lineSettings();
    QCOMPARE(cfgetospeed(&t), speed_t(B9600));
    QCOMPARE(cfgetispeed(&t), speed_t(B9600));
    // The character size is a field of several bits and is compared whole, through its mask.
    // Testing for the CS8 bits alone would also give a non-zero result for CS7.
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    // Together with CS8 this is 8 data bits, no parity, one stop bit and no hardware flow control.
    QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(t.c_cflag & CREAD, tcflag_t(CREAD));
    QCOMPARE(t.c_iflag & (IXON | IXOFF | IXANY), tcflag_t(0));
    // Raw: no line editing, echo, signals or translation of any byte.
    QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    QCOMPARE(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK), tcflag_t(0));
    QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
}

// The parameter set and the time frames carry any byte value, among them CR, XON/XOFF and the
// terminal's control characters.
void TestComPort::everyByteValuePassesUnchanged()
{
    SimulatedNuv sim;
    sim.setFault(SimulatedNuv::Fault::Silent);
    ComPort port;
    openOn(port, sim);

    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = std::uint8_t(i);

    // Each value goes out in a write of its own, as single bytes do in the transfers, and all 256
    // must have arrived before the contents are compared.
    for (std::uint8_t b : all)
        QCOMPARE(port.write(&b, 1), 1);
    QVERIFY(sim.waitForReceived(all.size(), 5000));
    QVERIFY(sim.receivedBytes() == all);

    sim.send(all);
    Bytes got;
    std::uint8_t b = 0;
    // Ends at 256 bytes or at the first read that times out, so a lost byte shows up as a failed
    // comparison and not as an endless loop.
    while (got.size() < all.size() && port.read(&b, 1) == 1)
        got.push_back(b);
    QVERIFY(got == all);
}

void TestComPort::bytesBeforeOpenArePurged_data()
{
    QTest::addColumn<bool>("handlers");
    QTest::addColumn<int>("firstRead");
    // With the handlers the open discards 01 02 03 and the first read gives 0x42; without them the
    // old bytes stay in front and it gives 0x01.
    QTest::newRow("with the program's handlers") << true << 0x42;
    QTest::newRow("without handlers the bytes stay") << false << 0x01;
}

void TestComPort::bytesBeforeOpenArePurged()
{
    QFETCH(bool, handlers);
    QFETCH(int, firstRead);

    SimulatedNuv sim;
    sim.setFault(SimulatedNuv::Fault::Silent);
    ComPort port;
    if (handlers)
        SetUpNuvLink(port);
    port.setPort(sim.portName());

    sim.send({0x01, 0x02, 0x03});
    // The three bytes must be queued before the open. Any that came later would survive the purge
    // and be read in place of 0x42.
    QVERIFY(waitQueued(sim, 3));
    port.setConnected(true);
    sim.send({0x42});
    // After a purge only the new byte is queued; without one it joins the three old bytes, which
    // makes 4.
    QVERIFY(waitQueued(sim, handlers ? 1 : 4));

    std::uint8_t b = 0;
    QCOMPARE(port.read(&b, 1), 1);
    QCOMPARE(int(b), firstRead);
}

void TestComPort::silentFarEndGivesZeroAfterTimeout()
{
    SimulatedNuv sim;
    sim.setFault(SimulatedNuv::Fault::Silent);
    ComPort port;
    openOn(port, sim);

    QElapsedTimer clock;
    clock.start();
    std::uint8_t b = 0;
    QCOMPARE(port.read(&b, 1), 0);
    // Only the lower limit is checked, since a busy machine may take longer than the 1000 ms.
    QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(port.connected()); // silence is no error
}

// Bytes that came together sit in the adapter's buffer; each later read must take the next
// one instead of waiting for the port to signal again (which would give 0 after 1000 ms).
void TestComPort::burstIsReadOnePerCall()
{
    SimulatedNuv sim;
    sim.setFault(SimulatedNuv::Fault::Silent);
    ComPort port;
    openOn(port, sim);

    const Bytes burst = {10, 20, 30, 40, 50};
    sim.send(burst);
    // Waiting for all five makes the first read find them together, which is the case under test;
    // bytes trickling in would each signal the port anew.
    QVERIFY(waitQueued(sim, int(burst.size())));
    for (std::uint8_t expected : burst) {
        std::uint8_t b = 0;
        QCOMPARE(port.read(&b, 1), 1);
        QCOMPARE(b, expected);
    }

    // A read of several bytes takes what is there and what follows.
    sim.send({1, 2, 3});
    std::uint8_t three[3] = {};
    QCOMPARE(port.read(three, 3), 3);
    QCOMPARE(int(three[2]), 3);
}

void TestComPort::openingOrClosingTwiceIsHarmless()
{
    SimulatedNuv sim;
    sim.setFault(SimulatedNuv::Fault::Silent);
    ComPort port;
    int opened = 0;
    int closing = 0;
    // These handlers count their calls and then do the program's own work, so they take the place
    // of SetUpNuvLink and the purge still happens.
    port.afterOpen = [&opened](ComPort& p) {
        ++opened;
        ComPortAfterOpen(p);
    };
    port.beforeClose = [&closing](ComPort& p) {
        ++closing;
        ComPortBeforeClose(p);
    };
    port.setPort(sim.portName());

    port.setConnected(true);
    sim.send({0x77});
    QVERIFY(waitQueued(sim, 1));
    // 0x77 is waiting unread at this point. If a repeated open ran the handler again, the purge
    // would discard it and the read below would give 0.
    port.setConnected(true); // no second purge
    QCOMPARE(opened, 1);
    std::uint8_t b = 0;
    QCOMPARE(port.read(&b, 1), 1);
    QCOMPARE(int(b), 0x77);

    port.setConnected(false);
    // The repeated close must not call beforeClose again, so the count stays at 1. A real
    // reopening afterwards does run afterOpen, which brings its count to 2.
    port.setConnected(false);
    QCOMPARE(closing, 1);
    QVERIFY(!port.connected());

    port.setConnected(true);
    QCOMPARE(opened, 2);
}

void TestComPort::closedLinkRefusesTraffic_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read") << 0 << QStringLiteral("ReadFile function failed");
    QTest::newRow("write") << 1 << QStringLiteral("WriteFile function failed");
    QTest::newRow("line") << 2 << QStringLiteral("EscapeCommFunction function failed");
    QTest::newRow("purge") << 3 << QStringLiteral("PurgeComm function failed");
}

void TestComPort::closedLinkRefusesTraffic()
{
    QFETCH(int, operation);
    QFETCH(QString, reason);
    ComPort port;
    std::uint8_t b = 0;
    try {
        // The numbers follow the data rows, with purge as the default for 3. The port was never
        // opened, and each call must report the reason of its own operation.
        switch (operation) {
        case 0:
            port.read(&b, 1);
            break;
        case 1:
            port.write(&b, 1);
            break;
        case 2:
            port.setRts(true);
            break;
        default:
            port.purge(true, true);
            break;
        }
        QFAIL("a closed link took the call");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), reason);
    }
}

void TestComPort::farEndGone_data()
{
    QTest::addColumn<bool>("midRead");
    QTest::addColumn<bool>("reading");
    QTest::addColumn<QString>("reason");
    QTest::newRow("hang-up in the middle of an answer")
        << true << true << QStringLiteral("ReadFile function failed");
    QTest::newRow("read after hang-up")
        << false << true << QStringLiteral("ReadFile function failed");
    QTest::newRow("write after hang-up")
        << false << false << QStringLiteral("WriteFile function failed");
}

void TestComPort::farEndGone()
{
    QFETCH(bool, midRead);
    QFETCH(bool, reading);
    QFETCH(QString, reason);

    SimulatedNuv sim;
    ParameterSet set{};
    // One repeated value lets the reading loop check each byte it gets without tracking its
    // position in the set.
    set.fill(0x5C);
    sim.setParameterSet(set);
    ComPort port;
    openOn(port, sim);

    if (midRead) {
        sim.setFault(SimulatedNuv::Fault::HangUpAfterN, 10);
        // These three bytes are the command for reading the parameter set. The device starts its
        // answer and hangs up after 10 bytes.
        for (std::uint8_t b : Bytes{0x03, 0xFF, 0x1B})
            port.write(&b, 1);
    } else {
        sim.hangUp();
    }

    int got = 0;
    try {
        std::uint8_t b = 0;
        // The limit of 200 rounds makes sure that a hang-up nobody reports ends in the QFAIL
        // below. A read that returns 0 fails sooner, because 0 means silence and a lost link must
        // throw.
        for (int i = 0; i < 200; ++i) {
            if (reading) {
                if (port.read(&b, 1) != 1)
                    QFAIL("the hang-up was taken for silence");
                QCOMPARE(b, std::uint8_t(0x5C));
                ++got;
            } else {
                port.write(&b, 1);
            }
        }
        QFAIL("the far end's hang-up went unnoticed");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), reason);
        QVERIFY2(e.text().startsWith(reason + QStringLiteral(" (")), e.what());
    }
    // An upper limit, not an exact count: the device sends no more than 10 bytes before hanging
    // up, and the rows that start after the hang-up may get none.
    QVERIFY(got <= 10);

    // Closing still works; the lines cannot be switched on a dead port, which may be reported.
    try {
        port.setConnected(false);
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), QStringLiteral("EscapeCommFunction function failed"));
    }
    // Holds whether or not the close threw: a failure to switch the lines must not leave the link
    // marked as open.
    QVERIFY(!port.connected());
}

void TestComPort::lineOrder()
{
    SimulatedNuv sim;
    LinePort port;
    SetUpNuvLink(port);
    port.setPort(sim.portName());
    using Switches = std::vector<std::pair<char, bool>>;

    port.setConnected(true);
    // The comparison covers order and number: RTS goes off before DTR, once each, and closing
    // repeats the same pair.
    QCOMPARE(port.switches, (Switches{{'R', false}, {'D', false}}));
    port.switches.clear();

    port.setRts(true);
    port.setDtr(true);
    QCOMPARE(port.switches, (Switches{{'R', true}, {'D', true}}));
    port.switches.clear();

    port.setConnected(false);
    QCOMPARE(port.switches, (Switches{{'R', false}, {'D', false}}));
}

void TestComPort::lineFailure_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("fails");
    // Has to be tolerated, or no simulated port could be opened at all.
    QTest::newRow("no modem lines (pseudo-terminal)") << ENOTTY << false;
    QTest::newRow("device gone") << EIO << true;
    QTest::newRow("not supported by the driver") << EINVAL << true;
}

void TestComPort::lineFailure()
{
    QFETCH(int, error);
    QFETCH(bool, fails);

    SimulatedNuv sim;
    LinePort port(error);
    SetUpNuvLink(port);
    port.setPort(sim.portName());
    if (fails) {
        try {
            // Opening already switches the lines off, so the error appears here and not at a later
            // setRts. The reason names the failed line function instead of the general open
            // failure.
            port.setConnected(true);
            QFAIL("the failed switch went unnoticed");
        } catch (const EComPort& e) {
            QCOMPARE(e.reason(), QStringLiteral("EscapeCommFunction function failed"));
            QVERIFY2(e.text().startsWith(e.reason() + QStringLiteral(" (")), e.what());
        }
        QVERIFY(!port.connected());
        return;
    }
    port.setConnected(true);
    port.setRts(true);
    port.setDtr(true);
    QVERIFY(port.connected());
}

void TestComPort::portListOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    // Plain text order, not numeric: COM10 comes before COM2 because 1 sorts before 2 at the first
    // differing character.
    QTest::newRow("as text") << QStringList{"COM2", "COM10", "COM1"}
                             << QStringList{"COM1", "COM10", "COM2"};
    // With case respected TTYSIM0 would move to the front. Ignoring it, the names compare by P, S
    // and V, and the final digit puts TTYSIM0 before ttysim1.
    QTest::newRow("ignoring case") << QStringList{"ttyVIRT1", "TTYSIM0", "ttyPTY0", "ttysim1"}
                                   << QStringList{"ttyPTY0", "TTYSIM0", "ttysim1", "ttyVIRT1"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

void TestComPort::portListOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    const auto namesOf = [](const QList<SerialPortEntry>& entries) {
        QStringList result;
        for (const SerialPortEntry& entry : entries)
            result.append(entry.name);
        return result;
    };
    QList<SerialPortEntry> entries;
    // Only the name is filled in, as the expected order depends on nothing else.
    for (const QString& name : names)
        entries.append(SerialPortEntry{name, {}, {}, {}, false});
    QCOMPARE(namesOf(SerialPortList::sorted(entries)), sorted);

    // The machine's own list comes in the same order (it may well be empty); it is only read.
    const QList<SerialPortEntry> present = SerialPortList().ports();
    // Sorting again must change nothing, which shows that ports() already delivers this order
    // whatever the machine has.
    QCOMPARE(namesOf(SerialPortList::sorted(present)), namesOf(present));
}

// No widgets are used here, so the tests run without a display.
QTEST_GUILESS_MAIN(TestComPort)
#include "tst_comport.moc"
