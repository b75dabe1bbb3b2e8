#include "ComPort.h"
#include "DeviceLock.h"
#include "DeviceTransfers.h"
#include "EComPort.h"
#include "LinkSession.h"
#include "LoggingSerialServer.h"
#include "MisbehavingServer.h"
#include "NetworkLock.h"
#include "NetworkTransport.h"
#include "NuvLink.h"
#include "OpenFailureAdvice.h"
#include "OperationUi.h"
#include "Pacer.h"
#include "PortName.h"
#include "PrivateNameServer.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "TelnetCodec.h"
#include "TransferStopped.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Keeps what the operator would be told; the set stays as the test put it.
class QuietUi : public OperationUi
{
public:
    void setBusyCursor(bool) override {}
    void setGauge(int) override {}
    void showMessage(TransferMessage message) override { messages.append(message); }
    void parameterSetToForm() override {}
    void formToParameterSet() override {}
    QList<TransferMessage> messages;
};

class NoPauses : public Pacer
{
public:
    void pause(int) override {}
};

// Paces the bytes a little, so a server's close is seen between two of them.
class ShortPauses : public Pacer
{
public:
    void pause(int) override { QThread::msleep(5); }
};

// Every byte value the protocol treats specially where the device can hold it: the Telnet
// escape 0xFF, carriage return (Telnet's CR NUL rule must not apply in binary mode), NUL.
ParameterSet awkwardSet()
{
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = std::uint8_t(i * 37 + 11);
    set[0] = 0xFF;
    set[1] = 0x0D;
    set[2] = 0x0A;
    set[3] = 0xFF;
    set[4] = 0xFF;
    set[10] = 0x0D;
    set[11] = 0x00;
    set[50] = 0xFF;
    return set;
}

using Kind = SerialServerProcess::Kind;

QByteArray toBytesHex(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
        .toHex(' ');
}

// A listening socket whose queue is full: the next connection is never answered.
class FullQueue
{
public:
    FullQueue()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // One connection fills a queue of length 0; the kernel drops further SYNs.
        for (int& filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        QThread::msleep(50);
    }
    ~FullQueue()
    {
        for (int filler : m_fillers)
            ::close(filler);
        ::close(m_listen);
    }
    quint16 port = 0;

private:
    int m_listen = -1;
    int m_fillers[2] = {-1, -1};
};

// The process's resident memory in KiB, now ("VmRSS") or at its peak ("VmHWM").
qint64 memoryKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1)
                .simplified()
                .split(' ')[0]
                .toLongLong();
    return -1;
}

// Lets the peak start again from what the process holds now.
void resetMemoryPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Ends the test program when body runs past a generous limit or the process grows past a
// quarter of a GiB: a link that waits for ever or keeps everything a server sends must
// not hang the test run or exhaust the machine.
template <typename Body> void guarded(const Body& body, int limitMs)
{
    std::atomic_bool done{false};
    std::thread watchdog([&done, limitMs] {
        QElapsedTimer clock;
        clock.start();
        while (!done.load()) {
            if (clock.elapsed() > limitMs)
                qFatal("still running after %d ms", limitMs);
            if (memoryKib("VmRSS:") > 256 * 1024)
                qFatal("the process grew past 256 MiB");
            QThread::msleep(20);
        }
    });
    try {
        body();
    } catch (...) {
        done.store(true);
        watchdog.join();
        throw;
    }
    done.store(true);
    watchdog.join();
}

// The failure of opening name (with an optional stop), or nothing when it opened.
std::optional<EComPort> openFailure(const QString& name, std::function<bool()> stop = {})
{
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(name);
    port.stopBeforeSending = std::move(stop);
    try {
        port.setConnected(true);
    } catch (const EComPort& e) {
        return e;
    }
    port.setConnected(false);
    return std::nullopt;
}

// Remedy lines, as the operator reads them, for a port name.
QString remedyFor(OpenFailureAdvice::Cause cause, const QString& name)
{
    return OpenFailureAdvice().remedy(cause, name);
}

} // namespace

class TestNetworkPort : public QObject
{
    Q_OBJECT

private slots:
    void portNames_data();
    void portNames();

    void transfersThroughRealServers_data();
    void transfersThroughRealServers();

    void shortSessionsInQuickSuccession();
    void rfc2217Requests();
    void everyByteValueOverTelnet();
    void lineSettingAnswers_data();
    void lineSettingAnswers();
    void openFailures_data();
    void openFailures();
    void unknownHost();
    void silentNameServer();
    void serverThatNeverAnswers_data();
    void serverThatNeverAnswers();
    void connectionClosedMidWrite();

    void telnetFromAServer_data();
    void telnetFromAServer();
    void misbehavingServersFailTheOpen_data();
    void misbehavingServersFailTheOpen();
    void rfc2217ToARawServer_data();
    void rfc2217ToARawServer();
    void socketToATelnetServer();
    void serverRefusingBinary();
    void stopWhileTheLinkOpens();
    void staleBytesAtTheDevice_data();
    void staleBytesAtTheDevice();
    void oneProgramPerNetworkPort();
    void secondClientRefusedByTheServer_data();
    void secondClientRefusedByTheServer();
};

void TestNetworkPort::portNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    const int local = int(PortName::Kind::Local), raw = int(PortName::Kind::RawTcp),
              telnet = int(PortName::Kind::Rfc2217), bad = int(PortName::Kind::Invalid);
    QTest::newRow("device name") << "ttyNUV0" << local << "" << 0;
    QTest::newRow("path") << "/dev/ttyNUV0" << local << "" << 0;
    QTest::newRow("path with colon") << "/tmp/a:b" << local << "" << 0;
    QTest::newRow("raw, name") << "socket://station-7.example.org:4001" << raw
                               << "station-7.example.org" << 4001;
    QTest::newRow("raw, IPv4") << "socket://192.168.1.20:2000" << raw << "192.168.1.20" << 2000;
    QTest::newRow("rfc2217, IPv6") << "rfc2217://[fe80::1]:65535" << telnet << "fe80::1" << 65535;
    QTest::newRow("rfc2217, loopback") << "rfc2217://[::1]:1" << telnet << "::1" << 1;
    QTest::newRow("rfc2217, name") << "rfc2217://localhost:7000" << telnet << "localhost" << 7000;
    QTest::newRow("unknown scheme") << "tcp://host:1" << bad << "" << 0;
    QTest::newRow("upper-case scheme") << "SOCKET://host:1" << bad << "" << 0;
    QTest::newRow("no port") << "socket://host" << bad << "" << 0;
    QTest::newRow("empty port") << "socket://host:" << bad << "" << 0;
    QTest::newRow("port 0") << "socket://host:0" << bad << "" << 0;
    QTest::newRow("port too big") << "socket://host:65536" << bad << "" << 0;
    QTest::newRow("port not a number") << "socket://host:http" << bad << "" << 0;
    QTest::newRow("signed port") << "socket://host:+80" << bad << "" << 0;
    QTest::newRow("no host") << "socket://:4001" << bad << "" << 0;
    QTest::newRow("IPv6 without brackets") << "rfc2217://fe80::1:4001" << bad << "" << 0;
    QTest::newRow("brackets around no IPv6") << "rfc2217://[host]:4001" << bad << "" << 0;
    QTest::newRow("unclosed bracket") << "rfc2217://[::1:4001" << bad << "" << 0;
    QTest::newRow("IPv4 out of range") << "socket://300.1.1.1:4001" << bad << "" << 0;
    QTest::newRow("three numbers") << "socket://10.1.1:4001" << bad << "" << 0;
    QTest::newRow("path after port") << "socket://host:4001/x" << bad << "" << 0;
    QTest::newRow("user in host") << "socket://user@host:4001" << bad << "" << 0;
    QTest::newRow("blank in host") << "socket://my host:4001" << bad << "" << 0;
    // Names as the resolver takes them; numbers only as four plain ones, so one address is
    // never written two ways; nothing with blanks around it.
    QTest::newRow("hyphen at label end") << "socket://host-.lan:4001" << raw << "host-.lan" << 4001;
    QTest::newRow("underscore") << "socket://my_host:4001" << raw << "my_host" << 4001;
    QTest::newRow("IPv4, zeros") << "socket://0.0.0.0:4001" << raw << "0.0.0.0" << 4001;
    QTest::newRow("IPv4 short form") << "socket://127.1:4001" << bad << "" << 0;
    QTest::newRow("IPv4 in hex") << "socket://0x7f.1:4001" << bad << "" << 0;
    QTest::newRow("IPv4 as one number") << "socket://2130706433:4001" << bad << "" << 0;
    QTest::newRow("IPv4, octal zero") << "socket://010.0.0.1:4001" << bad << "" << 0;
    QTest::newRow("five numbers") << "socket://1.2.3.4.5:4001" << bad << "" << 0;
    QTest::newRow("empty label") << "socket://host..lan:4001" << bad << "" << 0;
    QTest::newRow("blank before") << " socket://host:4001" << bad << "" << 0;
    QTest::newRow("blank after") << "rfc2217://host:4001 " << bad << "" << 0;
    QTest::newRow("blank before a device name") << " ttyNUV0" << bad << "" << 0;
    QTest::newRow("tab after a path") << "/dev/ttyNUV0\t" << bad << "" << 0;
}

void TestNetworkPort::portNames()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    const PortName parsed(name);
    QCOMPARE(int(parsed.kind()), kind);
    QCOMPARE(parsed.host(), host);
    QCOMPARE(int(parsed.tcpPort()), port);
    QCOMPARE(parsed.problem().isEmpty(), parsed.isValid());
    if (parsed.isNetwork())
        QCOMPARE(PortName::network(parsed.kind(), parsed.host(), parsed.tcpPort()), name);

    // A malformed network name never reaches the file system: the open fails with the reason.
    if (!parsed.isValid()) {
        ComPort comPort;
        comPort.setPort(name);
        try {
            comPort.setConnected(true);
            QFAIL("opened");
        } catch (const EComPort& e) {
            QCOMPARE(e.reason(), EComPort::OpenFailed);
            QVERIFY2(e.text().contains(parsed.problem()), qPrintable(e.text()));
        }
        QVERIFY(!comPort.connected());
    }
}

void TestNetworkPort::transfersThroughRealServers_data()
{
    QTest::addColumn<int>("kind");
    for (Kind kind : {Kind::Ser2NetRaw, Kind::Ser2NetRfc2217, Kind::SocatRaw})
        QTest::newRow(qPrintable(SerialServerProcess::label(kind))) << int(kind);
}

void TestNetworkPort::transfersThroughRealServers()
{
    QFETCH(int, kind);
    if (SerialServerProcess::program(Kind(kind)).isEmpty())
        QSKIP("the server program is not installed");
    SimulatedNuv device;
    device.setParameterSet(awkwardSet());
    SerialServerProcess server(Kind(kind), device.portName());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));

    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    ParameterSet set{};
    QuietUi ui;
    NoPauses pacer;
    DeviceTransfers transfers(port, set, ui, pacer);

    transfers.readParameters();
    QCOMPARE(ui.messages, QList{TransferMessage::ReadSuccessful});
    QCOMPARE(set, awkwardSet());
    QCOMPARE(device.receivedBytes(), (std::vector<std::uint8_t>{0x03, 0xFF, 0x1B}));
    QVERIFY(!port.connected());

    // The write sends a set full of 0xFF and 0x0D; the echo must come back the same.
    ParameterSet toWrite = awkwardSet();
    toWrite[20] = 0xFF;
    toWrite[21] = 0x0D;
    set = toWrite;
    device.clearReceived();
    transfers.writeParameters();
    QCOMPARE(ui.messages.last(), TransferMessage::WriteSuccessful);
    QCOMPARE(device.lastWritten(), toWrite);

    device.clearReceived();
    transfers.setTime(QTime(23, 13, 255 % 60));
    transfers.setDate(QDate(2255, 12, 13)); // year byte 0xFF-48+... keeps the frame awkward
    QVERIFY2(device.waitForReceived(12, 3000),
             qPrintable(QString::fromLatin1(toBytesHex(device.receivedBytes()))));
    QCOMPARE(device.lastTime(), (std::array<std::uint8_t, 3>{23, 13, 15}));
    QCOMPARE(device.lastDate(),
             (std::array<std::uint8_t, 3>{13, 12, DeviceTransfers::yearByte(2255)}));
    QCOMPARE(device.receivedBytes().size(), std::size_t(12));
    QVERIFY(!port.connected());
}

void TestNetworkPort::shortSessionsInQuickSuccession()
{
    // A clock frame is written right before the link closes. ser2net loses bytes that have
    // not reached the device when the connection ends: one session in ten did, without the
    // program's wait.
    if (SerialServerProcess::program(Kind::Ser2NetRaw).isEmpty())
        QSKIP("ser2net is not installed");
    SimulatedNuv device;
    SerialServerProcess server(Kind::Ser2NetRaw, device.portName());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    ParameterSet set{};
    QuietUi ui;
    NoPauses pacer;
    DeviceTransfers transfers(port, set, ui, pacer);
    QByteArray expected;
    for (int second = 0; second < 20; ++second) {
        transfers.setTime(QTime(1, 2, second));
        expected += QByteArray::fromHex("010102") + char(second) + QByteArray::fromHex("FF1B");
    }
    device.waitForReceived(std::size_t(expected.size()), 3000);
    QCOMPARE(toBytesHex(device.receivedBytes()), expected.toHex(' '));
}

void TestNetworkPort::rfc2217Requests()
{
    LoggingSerialServer server(true, LoggingSerialServer::Mode::Answer);
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    {
        LinkSession session(port);
        const std::uint8_t frame[] = {0x03, 0xFF, 0x1B};
        for (std::uint8_t b : frame)
            port.write(&b, 1);
        session.close();
    }
    QVERIFY(server.waitForRequests(12, 3000));
    QStringList log;
    for (const auto& request : server.requests())
        log << QStringLiteral("%1:%2")
                   .arg(request.command)
                   .arg(QString::fromLatin1(request.value.toHex()));
    // Line settings, lines off after open, purge both, the session's lines on, then off.
    const QStringList expected{"1:00002580", "2:08",  "3:01", "4:01", "5:01", "5:0c",
                               "5:09",       "12:03", "5:0b", "5:08", "5:0c", "5:09"};
    QCOMPARE(log.mid(0, expected.size()), expected);
    QCOMPARE(server.data(), QByteArray::fromHex("03FF1B"));
}

void TestNetworkPort::everyByteValueOverTelnet()
{
    LoggingSerialServer server(true, LoggingSerialServer::Mode::Answer);
    ComPort port;
    port.setPort(server.portName());
    port.setConnected(true);
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        const auto byte = std::uint8_t(b);
        QCOMPARE(port.write(&byte, 1), 1);
        all.append(char(byte));
    }
    port.setConnected(false);
    QTRY_COMPARE(server.data(), all);
}

void TestNetworkPort::lineSettingAnswers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("opens");
    QTest::newRow("another baud rate") << int(LoggingSerialServer::Mode::AnswerOtherBaud) << false;
    // Some servers send more bytes after the value: the value counts.
    QTest::newRow("baud rate in eight bytes")
        << int(LoggingSerialServer::Mode::AnswerLongBaud) << true;
}

void TestNetworkPort::lineSettingAnswers()
{
    QFETCH(int, mode);
    QFETCH(bool, opens);
    LoggingSerialServer server(true, LoggingSerialServer::Mode(mode));
    const auto failure = openFailure(server.portName());
    QCOMPARE(!failure, opens);
    if (opens)
        return;
    QCOMPARE(failure->reason(), EComPort::OpenFailed);
    const QStringList lines = failure->text().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("Unable to open com port (") && lines[0].contains("38400"),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].contains("refused the line settings") && lines[1].contains("127.0.0.1:"),
             qPrintable(lines[1]));
}

void TestNetworkPort::openFailures_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("noAnswer");
    QTest::addColumn<QString>("remedy");
    for (const char* scheme : {"socket", "rfc2217"}) {
        QTest::addRow("%s, nothing listens", scheme)
            << scheme << false << "Nothing listens at 127.0.0.1:%1: is the serial server on";
        QTest::addRow("%s, no answer", scheme)
            << scheme << true << "127.0.0.1:%1 gave no answer within a few seconds";
    }
}

void TestNetworkPort::openFailures()
{
    QFETCH(QString, scheme);
    QFETCH(bool, noAnswer);
    QFETCH(QString, remedy);
    std::unique_ptr<FullQueue> queue;
    quint16 tcpPort = 0;
    if (noAnswer) {
        queue = std::make_unique<FullQueue>();
        tcpPort = queue->port;
    } else {
        tcpPort = SerialServerProcess::freePort();
    }
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(tcpPort));
    try {
        port.setConnected(true);
        QFAIL("opened");
    } catch (const EComPort& e) {
        const QStringList lines = e.text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("Unable to open com port ("), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(remedy.arg(tcpPort)), qPrintable(lines[1]));
    }
    QVERIFY(!port.connected());
}

void TestNetworkPort::unknownHost()
{
    // The name server answers "no such name" for a name under .invalid.
    std::optional<EComPort> failure;
    if (!PrivateNameServer::run(PrivateNameServer::Behaviour::NoSuchName, [&] {
            failure = openFailure(QStringLiteral("rfc2217://nuv-station.invalid:4001"));
        }))
        QSKIP("needs namespaces of its own (root)");
    QVERIFY(failure);
    const QStringList lines = failure->text().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("Unable to open com port ("), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("The host name nuv-station.invalid cannot be resolved: "
                                      "check its spelling, or use the server's IP address."));
}

void TestNetworkPort::silentNameServer()
{
    // The resolver would wait 30 s for this name server; the open gives up at its own
    // deadline, says that the name server is silent (not that the name is wrong), and a stop
    // ends the wait at once.
    const QString name = QStringLiteral("socket://nuv-station.invalid:4001");
    std::optional<EComPort> failure;
    qint64 failedAfterMs = -1;
    bool stopped = false;
    if (!PrivateNameServer::run(PrivateNameServer::Behaviour::Silent, [&] {
            QElapsedTimer clock;
            clock.start();
            guarded([&] { failure = openFailure(name); }, 20000);
            failedAfterMs = clock.elapsed();
            clock.restart();
            try {
                guarded([&] { openFailure(name, [&clock] { return clock.elapsed() > 300; }); },
                        20000);
            } catch (const TransferStopped& e) {
                stopped = e.nothingSent();
            }
        }))
        QSKIP("needs namespaces of its own (root)");
    qInfo("the lookup gave up after %lld ms", static_cast<long long>(failedAfterMs));
    QVERIFY(failure);
    const QStringList lines = failure->text().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("Unable to open com port ("), qPrintable(lines[0]));
    QCOMPARE(lines[1], remedyFor(OpenFailureAdvice::Cause::NameServerSilent, name));
    QVERIFY(stopped);
}

void TestNetworkPort::serverThatNeverAnswers_data()
{
    QTest::addColumn<bool>("telnet");
    QTest::newRow("raw") << false;
    QTest::newRow("rfc2217") << true;
}

void TestNetworkPort::serverThatNeverAnswers()
{
    // A raw server that accepts and says nothing is a device that says nothing: the transfer
    // ends with the device's silence, not with a link error. A Telnet server that never
    // agrees to RFC 2217 is no RFC 2217 server: the open fails and says how a raw port is
    // named.
    QFETCH(bool, telnet);
    LoggingSerialServer server(telnet, LoggingSerialServer::Mode::Silent);
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    ParameterSet set{};
    QuietUi ui;
    NoPauses pacer;
    DeviceTransfers transfers(port, set, ui, pacer);
    if (!telnet) {
        transfers.readParameters();
        QCOMPARE(ui.messages, QList{TransferMessage::NoResponse});
    } else {
        try {
            transfers.readParameters();
            QFAIL("opened");
        } catch (const EComPort& e) {
            QCOMPARE(e.reason(), EComPort::OpenFailed);
            // Nothing came back: a raw port, or a link that is down; the remedy says how to tell.
            QCOMPARE(e.remedy(),
                     remedyFor(OpenFailureAdvice::Cause::NoTelnetAnswer, server.portName()));
            QVERIFY(
                e.remedy().contains(QStringLiteral("nc -v 127.0.0.1 %1").arg(server.tcpPort())));
            QVERIFY(
                e.remedy().contains(QStringLiteral("socket://127.0.0.1:%1").arg(server.tcpPort())));
        }
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(server.requests().isEmpty());
        QVERIFY(server.data().isEmpty());
    }
    QVERIFY(!port.connected());
}

void TestNetworkPort::connectionClosedMidWrite()
{
    LoggingSerialServer server(false, LoggingSerialServer::Mode::CloseAfterData, 10);
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    ParameterSet set = awkwardSet();
    QuietUi ui;
    ShortPauses pacer;
    DeviceTransfers transfers(port, set, ui, pacer);
    try {
        transfers.writeParameters();
        QFAIL("the write went through");
    } catch (const EComPort& e) {
        QVERIFY2(e.text().startsWith("WriteFile function failed ("), qPrintable(e.text()));
        // Who ended it, and what the device may hold now.
        QVERIFY2(e.text().contains("the server ended the connection"), qPrintable(e.text()));
        QVERIFY2(e.text().endsWith(u'\n' + DeviceTransfers::partialSetText()),
                 qPrintable(e.text()));
    }
    QVERIFY(!port.connected());

    // The same link works again once a server is there.
    if (SerialServerProcess::program(Kind::SocatRaw).isEmpty())
        QSKIP("socat is not installed");
    SimulatedNuv device;
    device.setParameterSet(awkwardSet());
    SerialServerProcess socat(Kind::SocatRaw, device.portName());
    QString error;
    QVERIFY2(socat.start(&error), qPrintable(error));
    port.setPort(socat.portName());
    set = ParameterSet{};
    NoPauses fast;
    DeviceTransfers again(port, set, ui, fast);
    again.readParameters();
    QCOMPARE(ui.messages.last(), TransferMessage::ReadSuccessful);
    QCOMPARE(set, awkwardSet());
}

void TestNetworkPort::telnetFromAServer_data()
{
    // What a server sends after the program's offers (binary mode both ways, COM-PORT-OPTION),
    // what of it reaches the data, what the program answers, and what it concludes.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("replies");
    QTest::addColumn<int>("comPort");
    QTest::addColumn<int>("binary");
    QTest::addColumn<int>("answers");
    QTest::addColumn<bool>("broken");
    const int unknown = int(TelnetCodec::Agreement::Unknown),
              yes = int(TelnetCodec::Agreement::Yes), no = int(TelnetCodec::Agreement::No);
    QTest::newRow("ser2net's greeting")
        << QByteArray::fromHex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2c") << QByteArray()
        << QByteArray::fromHex("fffe03fffc03fffe01") << yes << yes << 0 << false;
    QTest::newRow("IAC in a subnegotiation, then a command")
        << QByteArray::fromHex("fffa2c6b00fffb0041") << QByteArray("A") << QByteArray() << unknown
        << unknown << 0 << false;
    QTest::newRow("a subnegotiation inside another")
        << QByteArray::fromHex("fffa2c6bfffa2c6500002580fff042") << QByteArray("B") << QByteArray()
        << unknown << unknown << 1 << false;
    QTest::newRow("DO ECHO again and again")
        << QByteArray::fromHex("fffd01fffd01fffd01fffd01") << QByteArray()
        << QByteArray::fromHex("fffc01") << unknown << unknown << 0 << false;
    QTest::newRow("refusals are not acknowledged")
        << QByteArray::fromHex("fffc00fffe00fffc05fffe05") << QByteArray() << QByteArray()
        << unknown << no << 0 << false;
    QTest::newRow("binary agreed, then turned off")
        << QByteArray::fromHex("fffd00fffb00fffc00") << QByteArray()
        << QByteArray::fromHex("fffe00") << unknown << no << 0 << false;
    QTest::newRow("COM-PORT-OPTION refused") << QByteArray::fromHex("fffe2c") << QByteArray()
                                             << QByteArray() << no << unknown << 0 << false;
    QTest::newRow("COM-PORT-OPTION offered by the server")
        << QByteArray::fromHex("fffb2c") << QByteArray() << QByteArray::fromHex("fffd2c") << yes
        << unknown << 0 << false;
    QTest::newRow("notifications are not kept")
        << QByteArray::fromHex("fffa2c6b00fff0fffa2c6a30fff0fffa2c64414243fff0") << QByteArray()
        << QByteArray() << unknown << unknown << 0 << false;
    QTest::newRow("answers and data, IAC doubled")
        << QByteArray::fromHex("31fffa2c6700fffffff032ffff33") << QByteArray::fromHex("3132ff33")
        << QByteArray() << unknown << unknown << 1 << false;
    QTest::newRow("a subnegotiation without end")
        << QByteArray::fromHex("fffa2c6b") + QByteArray(TelnetCodec::MaxSubnegotiation + 10, 'A')
        << QByteArray() << QByteArray() << unknown << unknown << 0 << true;
}

void TestNetworkPort::telnetFromAServer()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, replies);
    QFETCH(int, comPort);
    QFETCH(int, binary);
    QFETCH(int, answers);
    QFETCH(bool, broken);
    // Byte by byte and all at once: where the server's packets end changes nothing.
    for (const bool oneByOne : {false, true}) {
        TelnetCodec codec;
        codec.opening();
        QByteArray received;
        if (oneByOne) {
            for (const char c : input)
                codec.feed(QByteArray(1, c), received);
        } else {
            codec.feed(input, received);
        }
        QCOMPARE(received.toHex(' '), data.toHex(' '));
        QCOMPARE(codec.takeReplies().toHex(' '), replies.toHex(' '));
        QCOMPARE(int(codec.comPortAgreed()), comPort);
        QCOMPARE(int(codec.binaryAgreed()), binary);
        QCOMPARE(codec.takeAnswers().size(), answers);
        QCOMPARE(codec.broken(), broken);
    }
}

void TestNetworkPort::misbehavingServersFailTheOpen_data()
{
    QTest::addColumn<int>("kind");
    for (auto kind : {MisbehavingServer::Kind::FloodNop, MisbehavingServer::Kind::AgreeThenFlood,
                      MisbehavingServer::Kind::EndlessSubnegotiation})
        QTest::newRow(qPrintable(MisbehavingServer::label(kind))) << int(kind);
}

void TestNetworkPort::misbehavingServersFailTheOpen()
{
    // A server that keeps talking neither holds the link past its time-outs nor makes it
    // keep what it sends.
    QFETCH(int, kind);
    MisbehavingServer server{MisbehavingServer::Kind(kind)};
    resetMemoryPeak();
    const qint64 before = memoryKib("VmRSS:");
    std::optional<EComPort> failure;
    guarded([&] { failure = openFailure(server.portName()); }, 3 * NetworkTransport::OpenTimeoutMs);
    const qint64 grown = memoryKib("VmHWM:") - before;
    qInfo("the server sent %lld bytes; the peak grew by %lld KiB",
          static_cast<long long>(server.bytesSent()), static_cast<long long>(grown));
    QVERIFY(failure);
    QCOMPARE(failure->reason(), EComPort::OpenFailed);
    QCOMPARE(failure->remedy(),
             remedyFor(OpenFailureAdvice::Cause::ServerMisbehaves, server.portName()));
    QVERIFY(grown < 64 * 1024);
}

void TestNetworkPort::rfc2217ToARawServer_data()
{
    QTest::addColumn<int>("kind");
    for (Kind kind : {Kind::SocatRaw, Kind::Ser2NetRaw})
        QTest::newRow(qPrintable(SerialServerProcess::label(kind))) << int(kind);
}

void TestNetworkPort::rfc2217ToARawServer()
{
    // An easy mix-up: the RFC 2217 requests would reach the device's line, holding the NUV's
    // own command codes.
    QFETCH(int, kind);
    if (SerialServerProcess::program(Kind(kind)).isEmpty())
        QSKIP("the server program is not installed");
    SimulatedNuv device;
    SerialServerProcess server(Kind(kind), device.portName());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString name = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.tcpPort());
    const auto failure = openFailure(name);
    QVERIFY(failure);
    QCOMPARE(failure->remedy(), remedyFor(OpenFailureAdvice::Cause::NoTelnetAnswer, name));
    QVERIFY(failure->remedy().contains(server.portName())); // socket://127.0.0.1:P
    QTest::qWait(200);
    const QByteArray received = toBytesHex(device.receivedBytes());
    QVERIFY2(!received.contains("ff fa"), received.constData());
    QCOMPARE(device.writesCompleted(), 0);
}

void TestNetworkPort::socketToATelnetServer()
{
    // The opposite mix-up: over a raw connection the Telnet layer would eat the frame's 0xFF.
    // ser2net's telnet accepter negotiates at once, so it is recognised before the command.
    if (SerialServerProcess::program(Kind::Ser2NetRfc2217).isEmpty())
        QSKIP("ser2net is not installed");
    SimulatedNuv device;
    SerialServerProcess server(Kind::Ser2NetRfc2217, device.portName());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString name = QStringLiteral("socket://127.0.0.1:%1").arg(server.tcpPort());
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(name);
    ParameterSet set = awkwardSet();
    QuietUi ui;
    NoPauses pacer;
    DeviceTransfers transfers(port, set, ui, pacer);
    try {
        transfers.writeParameters();
        QFAIL("the write went through");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), EComPort::OpenFailed);
        QCOMPARE(e.remedy(), remedyFor(OpenFailureAdvice::Cause::TelnetServer, name));
        QVERIFY2(e.remedy().contains(server.portName()), qPrintable(e.remedy())); // rfc2217://
    }
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(!port.connected());
    QTest::qWait(200);
    QCOMPARE(toBytesHex(device.receivedBytes()), QByteArray());
}

void TestNetworkPort::serverRefusingBinary()
{
    // Without binary mode a server may drop the NUL after a CR on the way to the device and
    // add it back on the way out: the echo would match while the device lost a byte.
    SimulatedNuv device;
    MisbehavingServer server(MisbehavingServer::Kind::RefusesBinary, device.portName());
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    ParameterSet set = awkwardSet(); // 0D 00 at 10 and 11
    QuietUi ui;
    NoPauses pacer;
    DeviceTransfers transfers(port, set, ui, pacer);
    try {
        transfers.writeParameters();
        QFAIL("the write went through");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), EComPort::OpenFailed);
        QVERIFY2(e.text().contains("the server refuses binary transfers"), e.what());
        QCOMPARE(e.remedy(), remedyFor(OpenFailureAdvice::Cause::BinaryRefused, server.portName()));
    }
    QVERIFY(ui.messages.isEmpty());
    QTest::qWait(200);
    QVERIFY2(device.receivedBytes().empty(), toBytesHex(device.receivedBytes()).constData());
}

void TestNetworkPort::stopWhileTheLinkOpens()
{
    // The server agrees only after a while; a stop meanwhile ends the open, and the device
    // never sees the command, also once the server would have let it through.
    SimulatedNuv device;
    MisbehavingServer server(MisbehavingServer::Kind::SlowAgreement, device.portName(), 1500);
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    ParameterSet set = awkwardSet();
    struct StopSoon : QuietUi
    {
        QElapsedTimer clock;
        bool stopBeforeSending() override { return clock.elapsed() > 300; }
    } ui;
    NoPauses pacer;
    DeviceTransfers transfers(port, set, ui, pacer);
    ui.clock.start();
    try {
        transfers.writeParameters();
        QFAIL("not stopped");
    } catch (const TransferStopped& e) {
        QVERIFY(e.nothingSent());
    }
    QVERIFY(!port.connected());
    QTest::qWait(1700);
    QVERIFY2(device.receivedBytes().empty(), toBytesHex(device.receivedBytes()).constData());

    // Without a stop the same server is a good one, only slow.
    ParameterSet read{};
    QuietUi patient;
    DeviceTransfers again(port, read, patient, pacer);
    device.setParameterSet(awkwardSet());
    again.readParameters();
    QCOMPARE(patient.messages, QList{TransferMessage::ReadSuccessful});
    QCOMPARE(read, awkwardSet());
}

void TestNetworkPort::staleBytesAtTheDevice_data()
{
    transfersThroughRealServers_data();
}

void TestNetworkPort::staleBytesAtTheDevice()
{
    // Bytes the device sent while no one listened wait in its port; the server passes them on
    // once it opens the port for the next connection, after the program's purge. They must
    // not end up in the answer.
    QFETCH(int, kind);
    if (SerialServerProcess::program(Kind(kind)).isEmpty())
        QSKIP("the server program is not installed");
    SimulatedNuv device;
    device.setParameterSet(awkwardSet());
    SerialServerProcess server(Kind(kind), device.portName());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    for (int round = 0; round < 3; ++round) {
        device.send({0x55, 0x0D, 0x0A, 0xFF, 0x00, std::uint8_t(round), 0x42, 0x43});
        QTest::qWait(50);
        ParameterSet set{};
        QuietUi ui;
        NoPauses pacer;
        DeviceTransfers transfers(port, set, ui, pacer);
        transfers.readParameters();
        QCOMPARE(ui.messages, QList{TransferMessage::ReadSuccessful});
        QCOMPARE(set, awkwardSet());
    }
}

void TestNetworkPort::oneProgramPerNetworkPort()
{
    // Two names of one server port in one program: the second is told apart from another
    // program's hold, and names the first.
    LoggingSerialServer server(true, LoggingSerialServer::Mode::Answer);
    const QString first = server.portName(); // rfc2217://127.0.0.1:P
    const QString second = QStringLiteral("rfc2217://localhost:%1").arg(server.tcpPort());
    ComPort holder;
    holder.setPort(first);
    holder.setConnected(true);
    const auto failure = openFailure(second);
    QVERIFY(failure);
    QVERIFY(failure->heldByThisProgram());
    QCOMPARE(failure->heldHereAs(), first);
    QCOMPARE(failure->remedy(), OpenFailureAdvice::heldHere(second, first));
    QCOMPARE(server.connections(), 1); // the server never saw the second

    // Another program's lock (here: a lock file naming a live process that is not this one)
    // gives the "in use" line and is left alone.
    holder.setConnected(false);
    QVERIFY(!openFailure(second));
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(sleeper.waitForStarted());
    const qint64 sleeping = sleeper.processId();
    const QString lockFile = DeviceLock::lockFileIn(
        NetworkLock::defaultFolders(),
        NetworkLock::lockFileName(QHostAddress::LocalHost, server.tcpPort()));
    QVERIFY(!lockFile.isEmpty());
    QFile lock(lockFile);
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    lock.write(QByteArray::number(sleeping) + "\nnuvctl\n\n");
    lock.close();
    const auto inUse = openFailure(first);
    const bool kept = QFile::exists(lockFile);
    QFile::remove(lockFile);
    sleeper.kill();
    sleeper.waitForFinished();
    QVERIFY(inUse);
    QVERIFY(!inUse->heldByThisProgram());
    QCOMPARE(inUse->remedy(), QStringLiteral("%1 is in use by sleep (process %2): close it there "
                                             "first.")
                                  .arg(first)
                                  .arg(sleeping));
    QVERIFY(kept);
}

void TestNetworkPort::secondClientRefusedByTheServer_data()
{
    QTest::addColumn<int>("kind");
    for (Kind kind : {Kind::Ser2NetRaw, Kind::Ser2NetRfc2217})
        QTest::newRow(qPrintable(SerialServerProcess::label(kind))) << int(kind);
}

void TestNetworkPort::secondClientRefusedByTheServer()
{
    // ser2net with kickolduser: false and its port taken by a client elsewhere (no lock of
    // this machine tells): the open fails, in the server's words, and says what it means.
    QFETCH(int, kind);
    if (SerialServerProcess::program(Kind(kind)).isEmpty())
        QSKIP("ser2net is not installed");
    SimulatedNuv device;
    SerialServerProcess server(Kind(kind), device.portName(), {.kickOldUser = false});
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QTcpSocket elsewhere;
    elsewhere.connectToHost(QHostAddress::LocalHost, server.tcpPort());
    QVERIFY(elsewhere.waitForConnected(3000));
    QTest::qWait(200);
    const auto failure = openFailure(server.portName());
    QVERIFY(failure);
    QCOMPARE(failure->reason(), EComPort::OpenFailed);
    // Raw TCP sends nothing before the purge, so the server's words always arrive. The
    // Telnet offers may reach ser2net after it closed, and its reset can take the words with
    // it: then the reason only says that the server ended the connection.
    const QString said = QStringLiteral("Unable to open com port (the server said \"Port already "
                                        "in use\" and ended the connection)");
    const QString ended =
        QStringLiteral("Unable to open com port (the server ended the connection at once)");
    QVERIFY2(failure->text().startsWith(said) ||
                 (Kind(kind) == Kind::Ser2NetRfc2217 && failure->text().startsWith(ended)),
             failure->what());
    QCOMPARE(failure->remedy(),
             remedyFor(OpenFailureAdvice::Cause::ServerEnded, server.portName()));
    QVERIFY(device.receivedBytes().empty());
}

QTEST_GUILESS_MAIN(TestNetworkPort)
#include "tst_networkport.moc"
