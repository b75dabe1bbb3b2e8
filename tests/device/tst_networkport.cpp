#include "ComPort.h"
#include "DeviceTransfers.h"
#include "EComPort.h"
#include "LinkSession.h"
#include "LoggingSerialServer.h"
#include "NuvLink.h"
#include "OperationUi.h"
#include "Pacer.h"
#include "PortName.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"

#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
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
    void refusedLineSettings();
    void openFailures_data();
    void openFailures();
    void unknownHost();
    void serverThatNeverAnswers_data();
    void serverThatNeverAnswers();
    void connectionClosedMidWrite();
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
    QTest::newRow("hyphen at label end") << "socket://host-.lan:4001" << bad << "" << 0;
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

void TestNetworkPort::refusedLineSettings()
{
    LoggingSerialServer server(true, LoggingSerialServer::Mode::AnswerOtherBaud);
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    try {
        port.setConnected(true);
        QFAIL("opened");
    } catch (const EComPort& e) {
        QCOMPARE(e.reason(), EComPort::OpenFailed);
        const QStringList lines = e.text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("Unable to open com port (") && lines[0].contains("38400"),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].contains("refused the line settings") && lines[1].contains("127.0.0.1:"),
                 qPrintable(lines[1]));
    }
    QVERIFY(!port.connected());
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
    // The lookup runs in a network namespace of its own that has no network at all, so no
    // query leaves the machine; and the name is under .invalid, which no server knows.
    QString text;
    bool isolated = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        if (::unshare(CLONE_NEWNET) != 0)
            return;
        isolated = true;
        ComPort port;
        port.setPort(QStringLiteral("rfc2217://nuv-station.invalid:4001"));
        try {
            port.setConnected(true);
        } catch (const EComPort& e) {
            text = e.text();
        }
    }));
    worker->start();
    worker->wait();
    if (!isolated)
        QSKIP("needs a network namespace of its own (root)");
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("Unable to open com port ("), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("The host name nuv-station.invalid cannot be resolved: "
                                      "check its spelling, or use the server's IP address."));
}

void TestNetworkPort::serverThatNeverAnswers_data()
{
    QTest::addColumn<bool>("telnet");
    QTest::newRow("raw") << false;
    QTest::newRow("rfc2217") << true;
}

void TestNetworkPort::serverThatNeverAnswers()
{
    // A server that accepts and says nothing is a device that says nothing: the transfer
    // ends with the device's silence, not with a link error.
    QFETCH(bool, telnet);
    LoggingSerialServer server(telnet, LoggingSerialServer::Mode::Silent);
    ComPort port;
    SetUpNuvLink(port);
    port.setPort(server.portName());
    ParameterSet set{};
    QuietUi ui;
    NoPauses pacer;
    DeviceTransfers transfers(port, set, ui, pacer);
    transfers.readParameters();
    QCOMPARE(ui.messages, QList{TransferMessage::NoResponse});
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

QTEST_GUILESS_MAIN(TestNetworkPort)
#include "tst_networkport.moc"
