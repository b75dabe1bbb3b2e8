#include "ClockSetter.h"
#include "ExitStatus.h"
#include "Nuvctl.h"
#include "Pacer.h"
#include "SerialPortList.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "TestBytes.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <deque>

namespace {

class NoPauses : public Pacer
{
public:
    void pause(int) override {}
};

ClockSetter::Clock::time_point utc(const char* text)
{
    const QDateTime t = QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs);
    Q_ASSERT(t.isValid());
    return ClockSetter::Clock::time_point(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

} // namespace

// The commands in-process, where the device's pace or the PC's clock is not the point.
class TestCtlCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void deviceFailures_data();
    void deviceFailures();
    void progressOnlyWhenAsked();
    void saveFailureOfARead();
    void clockChoosesItsSecond_data();
    void clockChoosesItsSecond();
    void networkPorts_data();
    void networkPorts();
    void networkPortNobodyListensOn();

private:
    int run(const QStringList& arguments);

    std::unique_ptr<SimulatedNuv> m_device;
    QTemporaryDir m_dir;
    QString m_out;
    QString m_err;
    QTextStream m_outStream{&m_out};
    QTextStream m_errStream{&m_err};
    NoPauses m_pacer;
    SerialPortList m_ports;
    Nuvctl m_nuvctl{m_outStream, m_errStream, m_pacer, m_ports};
};

void TestCtlCommands::init()
{
    m_device = std::make_unique<SimulatedNuv>();
    m_out.clear();
    m_err.clear();
    m_nuvctl.setShowProgress(false);
    m_nuvctl.setClockSeam({});
}

void TestCtlCommands::cleanup()
{
    m_device.reset();
}

void TestCtlCommands::networkPorts_data()
{
    QTest::addColumn<int>("kind");
    for (auto kind :
         {SerialServerProcess::Kind::Ser2NetRaw, SerialServerProcess::Kind::Ser2NetRfc2217})
        QTest::newRow(qPrintable(SerialServerProcess::label(kind))) << int(kind);
}

void TestCtlCommands::networkPorts()
{
    QFETCH(int, kind);
    if (SerialServerProcess::program(SerialServerProcess::Kind(kind)).isEmpty())
        QSKIP("ser2net is not installed");
    SerialServerProcess server(SerialServerProcess::Kind(kind), m_device->portName());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));

    // 0xFF is Telnet's escape, 0x0D its line end: both must travel as they are.
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = std::uint8_t(0xF0 + i % 16);
    set[7] = 0x0D;
    set[8] = 0xFF;
    m_device->setParameterSet(set);
    const QString file = m_dir.filePath("net.NUI");
    QCOMPARE(run({"read", "-p", server.portName(), "-o", file}), int(ExitStatus::Ok));
    QCOMPARE(readFile(file), toBytes(set));

    set[20] = 0xFF;
    set[21] = 0x0D;
    QVERIFY(writeFile(file, toBytes(set)));
    QCOMPARE(run({"write", "-p", server.portName(), file}), int(ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(set));

    m_device->clearReceived();
    QCOMPARE(run({"clock", "-p", server.portName(), "--at", "2026-05-24 13:05:09"}),
             int(ExitStatus::Ok));
    QVERIFY(m_device->waitForReceived(12, 3000));
    QCOMPARE(toBytes(m_device->receivedBytes()).toHex(), QByteArray("0218051aff1b010d0509ff1b"));
}

void TestCtlCommands::networkPortNobodyListensOn()
{
    const quint16 port = SerialServerProcess::freePort();
    const QString name = QStringLiteral("rfc2217://127.0.0.1:%1").arg(port);
    QCOMPARE(run({"read", "-p", name, "-o", m_dir.filePath("none.NUI")}), int(ExitStatus::Failure));
    QCOMPARE(m_err, QStringLiteral("Unable to open com port (Connection refused)\nNothing listens "
                                   "at 127.0.0.1:%1: is the serial server on, and is the port "
                                   "number right?\n")
                        .arg(port));
}

int TestCtlCommands::run(const QStringList& arguments)
{
    return m_nuvctl.run(QStringList{"nuvctl"} + arguments);
}

void TestCtlCommands::deviceFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("message");
    QTest::newRow("read, copies differ") << "read" << int(SimulatedNuv::Fault::SecondCopyDiffers)
                                         << 17 << "Error while reading parameter set!\n";
    QTest::newRow("read, short answer")
        << "read" << int(SimulatedNuv::Fault::AnswerOnlyN) << 70 << "NUV does not respond!\n";
    QTest::newRow("write, echo differs") << "write" << int(SimulatedNuv::Fault::EchoDiffers) << 50
                                         << "Error while writing parameter set!\n";
    QTest::newRow("write, no echo")
        << "write" << int(SimulatedNuv::Fault::Silent) << 0 << "NUV does not respond!\n";
    QTest::newRow("write, device gone")
        << "write" << int(SimulatedNuv::Fault::HangUpAfterN) << 20
        << "function failed ("; // the write or the next read notices
}

void TestCtlCommands::deviceFailures()
{
    QFETCH(QString, command);
    QFETCH(int, fault);
    QFETCH(int, n);
    QFETCH(QString, message);
    m_device->setFault(SimulatedNuv::Fault(fault), n);
    const QString file = m_dir.filePath("f.NUI");
    QFile::remove(file);
    if (command == "write") {
        QVERIFY(run({"set", file, "k0=12"}) == ExitStatus::Ok);
        QVERIFY(run({"write", "-p", m_device->portName(), file}) == ExitStatus::Failure);
    } else {
        QVERIFY(run({"read", "-p", m_device->portName(), "-o", file}) == ExitStatus::Failure);
        QVERIFY2(!QFile::exists(file), "a failed read saves nothing");
    }
    QVERIFY2(m_err.contains(message) && m_err.endsWith('\n'), qPrintable(m_err));
    QVERIFY(m_out.isEmpty());
}

void TestCtlCommands::progressOnlyWhenAsked()
{
    const QString file = m_dir.filePath("p.NUI");
    QVERIFY(run({"set", file, "k0=12"}) == ExitStatus::Ok);
    m_nuvctl.setShowProgress(true);
    QCOMPARE(run({"write", "-p", m_device->portName(), file}), int(ExitStatus::Ok));
    QVERIFY(m_err.startsWith("\rSending parameters 0 %\rSending parameters 1 %"));
    QVERIFY(m_err.endsWith("\rSending parameters 100 %\n") ||
            m_err.endsWith("\rSending parameters 99 %\n"));
    QCOMPARE(m_out, QStringLiteral("Parameter write successful...\n"));
}

void TestCtlCommands::saveFailureOfARead()
{
    ParameterSet set{};
    set[3] = 0x33;
    m_device->setParameterSet(set);
    const QString file = m_dir.filePath("no-such-folder/f.NUI");
    QCOMPARE(run({"read", "-p", m_device->portName(), "-o", file}), int(ExitStatus::UsageError));
    QVERIFY(m_err.startsWith("Error while saving parameter set! ("));
    QCOMPARE(run({"set", file, "k0=1"}), int(ExitStatus::UsageError));
    QVERIFY(m_err.contains("Error while saving parameter set! ("));
}

void TestCtlCommands::clockChoosesItsSecond_data()
{
    QTest::addColumn<QStringList>("clockReadings"); // what the PC's clock says, call by call
    QTest::addColumn<QString>("boundary");          // the moment the time frame waits for
    QTest::addColumn<QByteArray>("frames");
    QTest::newRow("half a second before midnight")
        << QStringList{"2026-12-31T23:59:59.500Z"} << "2027-01-01T00:00:00.000Z"
        << QByteArray::fromHex("0201011BFF1B"
                               "01000000FF1B");
    QTest::newRow("just after a second began")
        << QStringList{"2026-06-01T12:00:00.000Z"} << "2026-06-01T12:00:01.000Z"
        << QByteArray::fromHex("0201061AFF1B"
                               "010C0001FF1B");
    QTest::newRow("too near the next second for the date")
        << QStringList{"2026-06-01T12:00:00.800Z"} << "2026-06-01T12:00:02.000Z"
        << QByteArray::fromHex("0201061AFF1B"
                               "010C0002FF1B");
    QTest::newRow("date frame overran its second")
        << QStringList{"2026-06-01T12:00:00.500Z", "2026-06-01T12:00:01.100Z",
                       "2026-06-01T12:00:01.100Z", "2026-06-01T12:00:01.200Z"}
        << "2026-06-01T12:00:02.000Z"
        << QByteArray::fromHex("0201061AFF1B"
                               "0201061AFF1B"
                               "010C0002FF1B");
}

void TestCtlCommands::clockChoosesItsSecond()
{
    QFETCH(QStringList, clockReadings);
    QFETCH(QString, boundary);
    QFETCH(QByteArray, frames);
    std::deque<ClockSetter::Clock::time_point> readings;
    for (const QString& r : clockReadings)
        readings.push_back(utc(qPrintable(r)));
    QList<ClockSetter::Clock::time_point> waits;
    std::size_t receivedAtWait = 0;
    m_nuvctl.setClockSeam([&](ClockSetter& setter) {
        setter.now = [&] {
            const auto t = readings.front();
            if (readings.size() > 1)
                readings.pop_front();
            return t;
        };
        setter.sleepUntil = [&](ClockSetter::Clock::time_point t) {
            waits << t;
            m_device->waitForReceived(std::size_t(frames.size()) - 6, 2000);
            receivedAtWait = m_device->receivedBytes().size();
        };
    });
    QCOMPARE(run({"clock", "-p", m_device->portName()}), int(ExitStatus::Ok));
    QVERIFY(m_device->waitForReceived(std::size_t(frames.size()), 2000));
    QCOMPARE(toBytes(m_device->receivedBytes()).toHex(), frames.toHex());
    // One wait, for the boundary, inside the time frame's link and after every date frame.
    QCOMPARE(waits.size(), 1);
    QVERIFY(waits.first() == utc(qPrintable(boundary)));
    QCOMPARE(receivedAtWait, std::size_t(frames.size()) - 6);
}

QTEST_GUILESS_MAIN(TestCtlCommands)
#include "tst_ctlcommands.moc"
