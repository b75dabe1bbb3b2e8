/*
 * Sends command frames through a real ComPort to the simulated device and compares what comes back
 * with the parameter set. The two data-driven tests create the simulator, set a fault and then
 * open a Link, which needs the simulator's port name and is destroyed before it. The last test
 * opens the port again and again against one simulator and checks that its record of received
 * bytes has no gap or extra.
 */
#include "ComPort.h"
#include "NuvLink.h"
#include "SimulatedNuv.h"

#include <QTest>

#include <vector>

// The simulated device as the transfer tests meet it: through the real link, with the
// program's bracket around every exchange.
class TestSimulatedNuv : public QObject
{
    Q_OBJECT

private:
    static ParameterSet sampleSet()
    {
        ParameterSet set{};
        // Runs from 0xA0 to 0xD2 without repeats, so a lost or shifted byte shows up in the
        // comparison.
        for (std::size_t i = 0; i < set.size(); ++i)
            set[i] = std::uint8_t(0xA0 + i); // includes 0xFF and 0x1B-free values alike
        // Values that also occur in command frames, placed in the data to show that the 51 bytes
        // are taken by count and not searched for marks.
        set[3] = 0x1B;
        set[4] = 0xFF;
        set[5] = 0x03;
        return set;
    }

    // Holds the port open for one exchange: the constructor names, sets up and opens it and raises
    // RTS and DTR, and the destructor closes it.
    struct Link
    {
        explicit Link(const QString& name)
        {
            port.setPort(name);
            SetUpNuvLink(port);
            port.setConnected(true);
            port.setRts(true);
            port.setDtr(true);
        }
        ~Link() { port.setConnected(false); }
        void send(const std::vector<std::uint8_t>& bytes)
        {
            for (std::uint8_t b : bytes)
                port.write(&b, 1);
        }
        std::vector<std::uint8_t> readAll() // until the far end is silent
        {
            std::vector<std::uint8_t> got;
            std::uint8_t b = 0;
            // Ends at the first read that does not deliver a byte. The silent rows rely on read
            // giving up by itself when nothing comes.
            while (port.read(&b, 1) == 1)
                got.push_back(b);
            return got;
        }
        ComPort port;
    };

private slots:
    void readAnswer_data();
    void readAnswer();
    void writeEcho_data();
    void writeEcho();
    void servesManyOpens();
};

void TestSimulatedNuv::readAnswer_data()
{
    QTest::addColumn<SimulatedNuv::Fault>("fault");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("differsAt"); // position in the 102 bytes, -1 for none

    using F = SimulatedNuv::Fault;
    QTest::newRow("paced") << F::None << 0 << 102 << -1;
    QTest::newRow("burst") << F::Burst << 0 << 102 << -1;
    // The second copy starts at index 51, so position 7 in it is index 58 of the answer.
    QTest::newRow("second copy differs") << F::SecondCopyDiffers << 7 << 102 << 51 + 7;
    // 70 bytes are the whole first copy and 19 of the second.
    QTest::newRow("answers only 70") << F::AnswerOnlyN << 70 << 70 << -1;
    QTest::newRow("silent") << F::Silent << 0 << 0 << -1;
}

void TestSimulatedNuv::readAnswer()
{
    QFETCH(SimulatedNuv::Fault, fault);
    QFETCH(int, n);
    QFETCH(int, count);
    QFETCH(int, differsAt);

    SimulatedNuv sim;
    const ParameterSet set = sampleSet();
    sim.setParameterSet(set);
    sim.setFault(fault, n);

    // Opened after the fault is set, so the command already meets it.
    Link link(sim.portName());
    link.send({0x03, 0xFF, 0x1B});
    const std::vector<std::uint8_t> got = link.readAll();

    QCOMPARE(int(got.size()), count);
    for (int i = 0; i < count; ++i) {
        // The answer is the set twice over: index 58 is compared with set[7].
        const std::uint8_t expected = set[std::size_t(i) % ParameterSetSize];
        if (i == differsAt)
            QVERIFY2(got[std::size_t(i)] != expected, qPrintable(QString::number(i)));
        else
            QVERIFY2(got[std::size_t(i)] == expected, qPrintable(QString::number(i)));
    }
}

void TestSimulatedNuv::writeEcho_data()
{
    QTest::addColumn<SimulatedNuv::Fault>("fault");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("differsAt");

    using F = SimulatedNuv::Fault;
    QTest::newRow("echo") << F::None << 0 << 51 << -1;
    QTest::newRow("burst at the end") << F::Burst << 0 << 51 << -1;
    // Position 50 is the last of the 51 bytes, the edge of the range.
    QTest::newRow("echo differs") << F::EchoDiffers << 50 << 51 << 50;
    QTest::newRow("echoes only 20") << F::AnswerOnlyN << 20 << 20 << -1;
    QTest::newRow("silent") << F::Silent << 0 << 0 << -1;
}

void TestSimulatedNuv::writeEcho()
{
    QFETCH(SimulatedNuv::Fault, fault);
    QFETCH(int, n);
    QFETCH(int, count);
    QFETCH(int, differsAt);

    SimulatedNuv sim;
    sim.setFault(fault, n);
    const ParameterSet set = sampleSet();

    Link link(sim.portName());
    link.send({0x04, 0xFF, 0x1B});
    link.send(std::vector<std::uint8_t>(set.begin(), set.end()));
    const std::vector<std::uint8_t> got = link.readAll();

    QCOMPARE(int(got.size()), count);
    for (int i = 0; i < count; ++i) {
        if (i == differsAt)
            QVERIFY(got[std::size_t(i)] != set[std::size_t(i)]);
        else
            QCOMPARE(got[std::size_t(i)], set[std::size_t(i)]);
    }
    // Holds for the silent and cut-off rows too: a fault in the echo does not stop the device from
    // storing the data.
    QCOMPARE(sim.writesCompleted(), 1);
    QVERIFY(sim.lastWritten() == set);
}

// The program opens and closes the port around every exchange; the device must not notice.
void TestSimulatedNuv::servesManyOpens()
{
    SimulatedNuv sim;
    for (std::uint8_t second = 0; second < 20; ++second) {
        Link link(sim.portName());
        link.send({0x01, 13, 5, second, 0xFF, 0x1B});
        // Each frame has six bytes and the record is not cleared, so the round with second = 2
        // waits for 18. The simulator parses a byte under the same lock that records it, so the
        // time is stored once the wait succeeds.
        QVERIFY(sim.waitForReceived(std::size_t{6} * (second + 1u), 2000));
        QCOMPARE(sim.lastTime(), (std::array<std::uint8_t, 3>{13, 5, second}));
    }
    const ParameterSet set = sampleSet();
    sim.setParameterSet(set);
    Link link(sim.portName());
    link.send({0x03, 0xFF, 0x1B});
    QCOMPARE(int(link.readAll().size()), 102);

    const std::vector<SimulatedNuv::Received> received = sim.received();
    // 20 frames of 6 bytes and one of 3 make 123; opening and closing the port must add or lose
    // none.
    QCOMPARE(received.size(), std::size_t(20 * 6 + 3));
    // Times are whole milliseconds, so neighbours may be equal.
    for (std::size_t i = 1; i < received.size(); ++i)
        QVERIFY(received[i].elapsedMs >= received[i - 1].elapsedMs);
}

// Needs no display: this main creates an application object without a GUI.
QTEST_GUILESS_MAIN(TestSimulatedNuv)
#include "tst_simulatednuv.moc"
