#include "ClockSetter.h"
#include "ExitStatus.h"
#include "Nuvctl.h"
#include "Pacer.h"
#include "PcClockState.h"
#include "ResourceTexts.h"
#include "SerialPortList.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "TestBytes.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <atomic>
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

PcClockState clockState(bool synchronised, qint64 estimatedErrorUs)
{
    PcClockState state;
    state.synchronised = synchronised;
    state.estimatedErrorUs = estimatedErrorUs;
    return state;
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
    void clockOnlyFromARightClock_data();
    void clockOnlyFromARightClock();
    void ctrlCDuringClocksFinishesEveryPairBegun();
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
    // The machines that run the tests report an unsynchronised clock: the tests that use the
    // PC's clock say which state they mean.
    m_nuvctl.setClockState([] { return clockState(true, 2000); });
    m_nuvctl.setStopFlags(nullptr, nullptr);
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

void TestCtlCommands::clockOnlyFromARightClock_data()
{
    QTest::addColumn<bool>("synchronised");
    QTest::addColumn<qint64>("estimatedErrorUs");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says"); // on standard error; empty: nothing
    const QStringList none;
    const QStringList override{"--unsynchronised-ok"};
    const QStringList at{"--at", "2026-05-24 13:05:09"};
    QTest::newRow("synchronised") << true << qint64(2000) << none << 0 << "";
    QTest::newRow("synchronised, --local")
        << true << qint64(2000) << QStringList{"--local"} << 0 << "";
    QTest::newRow("unsynchronised") << false << qint64(16'000'000) << none << 1
                                    << "not synchronised with a time server; the system "
                                       "estimates its error at 16 s";
    QTest::newRow("unsynchronised, --local")
        << false << qint64(16'000'000) << QStringList{"--local"} << 1 << "estimates its error";
    QTest::newRow("synchronised, but 250 ms off")
        << true << qint64(250'000) << none << 1 << "may be off by 250 ms";
    QTest::newRow("unsynchronised, overridden")
        << false << qint64(16'000'000) << override << 0 << "";
    QTest::newRow("unsynchronised, a time given") << false << qint64(16'000'000) << at << 0 << "";
}

void TestCtlCommands::clockOnlyFromARightClock()
{
    QFETCH(bool, synchronised);
    QFETCH(qint64, estimatedErrorUs);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, says);
    m_nuvctl.setClockState([=] { return clockState(synchronised, estimatedErrorUs); });
    // The wait for the second is none of this test's business.
    m_nuvctl.setClockSeam([](ClockSetter& setter) { setter.sleepUntil = [](auto) {}; });
    QCOMPARE(run(QStringList{"clock", "-p", m_device->portName()} + options), status);
    if (status == 0) {
        QVERIFY2(m_err.isEmpty(), qPrintable(m_err));
        QVERIFY(m_out.startsWith("Date and time set to "));
        QVERIFY(m_device->waitForReceived(12, 2000));
        return;
    }
    QVERIFY(m_out.isEmpty());
    const QStringList lines = m_err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("nuvctl: ") && lines[0].contains(says), qPrintable(lines[0]));
    // The remedy: what to do about the clock, and how to go on anyway.
    QVERIFY2(lines[1].contains("Enable time synchronisation") &&
                 lines[1].contains("--unsynchronised-ok") && lines[1].contains("--at"),
             qPrintable(lines[1]));
    QTest::qWait(50);
    QVERIFY(m_device->receivedBytes().empty());
}

void TestCtlCommands::ctrlCDuringClocksFinishesEveryPairBegun()
{
    // Four stations: two begin their pair, then Ctrl+C comes while they wait for the second;
    // the other two only now reach their first byte.
    std::vector<std::unique_ptr<SimulatedNuv>> devices;
    QString book;
    for (int i = 0; i < 4; ++i) {
        devices.push_back(std::make_unique<SimulatedNuv>());
        book += QStringLiteral("[s%1]\nport=%2\n").arg(i).arg(devices.back()->portName());
    }
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", config); });
    QVERIFY(writeFile(m_dir.filePath("config/NUV_Ini/stations.ini"), book.toUtf8()));

    std::atomic_bool stop{false};
    std::atomic_bool running{false};
    m_nuvctl.setStopFlags(&stop, &running);
    std::atomic_int begun{0};
    std::atomic_bool stoppableThroughout{true};
    std::atomic_int waiting{0};
    m_nuvctl.setClockSeam([&](ClockSetter& setter) {
        const bool early = begun.fetch_add(1) < 2;
        setter.now = [&stop, early, calls = 0]() mutable {
            // The late ones reach their first byte only once Ctrl+C has come.
            while (!early && calls == 0 && !stop.load())
                QThread::msleep(1);
            ++calls;
            return utc("2026-06-01T12:00:00.500Z");
        };
        setter.sleepUntil = [&](ClockSetter::Clock::time_point) {
            // Ctrl+C once both early dates are out and their time frames wait for the second.
            if (!running.load())
                stoppableThroughout = false;
            waiting.fetch_add(1);
            while (waiting.load() < 2)
                QThread::msleep(1);
            stop = true;
        };
    });

    QCOMPARE(run({"clock", "--all"}), int(ExitStatus::Stopped));
    const QStringList lines = m_out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    int set = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const QString line = lines.value(qsizetype(i));
        QVERIFY2(line.startsWith(QStringLiteral("s%1\t").arg(i)), qPrintable(line));
        QTest::qWait(20);
        const QByteArray bytes = toBytes(devices[i]->receivedBytes());
        if (line.contains("Date and time set to 2026-06-01 12:00:01 UTC")) {
            ++set;
            QCOMPARE(bytes.toHex(), QByteArray("0201061aff1b010c0001ff1b"));
        } else {
            QVERIFY2(line.contains(Resource::ClockStoppedBeforeSending.toString()),
                     qPrintable(line));
            QVERIFY(bytes.isEmpty());
        }
    }
    QCOMPARE(set, 2);
    QVERIFY2(m_err.contains("Stopped by Ctrl+C"), qPrintable(m_err));
    QVERIFY(stoppableThroughout.load());
    QVERIFY(!running.load());
}

QTEST_GUILESS_MAIN(TestCtlCommands)
#include "tst_ctlcommands.moc"
