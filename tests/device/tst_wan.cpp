// Network ports over a far network of the test's own (two network namespaces joined by a
// link with delay, jitter and loss), ser2net beside the simulated device: the pause between
// written bytes must hold at the device, a stalled link must be told as such and leave
// nothing in flight, and every address of a name must get its chance. As root; skipped
// otherwise. Slow by nature (real pauses over a slow link).
#include "ComPort.h"
#include "DeviceTransfers.h"
#include "EComPort.h"
#include "NetworkTransport.h"
#include "NuvLink.h"
#include "OperationUi.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "SleepPacer.h"
#include "WanLink.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <optional>

namespace {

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

ParameterSet testSet()
{
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = std::uint8_t(i * 29 + 3);
    set[5] = 0xFF; // doubled over Telnet
    set[6] = 0x0D;
    set[7] = 0x00;
    return set;
}

// The smallest gap at the device between the write's frame and its first parameter byte and
// between two parameter bytes; -1 when fewer than the frame and the set arrived.
qint64 smallestGap(const std::vector<SimulatedNuv::Received>& received)
{
    if (received.size() < 3 + 51)
        return -1;
    qint64 smallest = -1;
    for (std::size_t i = 3; i < 3 + 51; ++i) {
        const qint64 gap = received[i].elapsedMs - received[i - 1].elapsedMs;
        if (smallest < 0 || gap < smallest)
            smallest = gap;
    }
    return smallest;
}

using Kind = SerialServerProcess::Kind;

} // namespace

class TestWan : public QObject
{
    Q_OBJECT

private slots:
    void pauseHoldsThroughJitterAndLoss_data();
    void pauseHoldsThroughJitterAndLoss();
    void outageMidWrite();
    void outageMidRead();
    void silentDeviceFarAway();
    void rawPortToAFarTelnetServer();
    void secondAddressOfAName();
    void everyAddressTriedIsNamed();
};

void TestWan::pauseHoldsThroughJitterAndLoss_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("raw") << int(Kind::Ser2NetRaw);
    QTest::newRow("rfc2217") << int(Kind::Ser2NetRfc2217);
}

void TestWan::pauseHoldsThroughJitterAndLoss()
{
    // 45 ms each way +/- 40 ms, 5 % of the packets lost each way: sleeping between sends gave
    // gaps down to nothing when TCP resent bytes together.
    QFETCH(int, kind);
    WanLink link(45, 40, 5);
    if (!link.up())
        QSKIP(qPrintable(QStringLiteral("no far network here: ") + link.problem()));
    SimulatedNuv device;
    SerialServerProcess server(Kind(kind), device.portName());
    server.placeIn(link.farNamespace(), WanLink::farAddress());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));

    std::optional<TransferMessage> answer;
    QString failure;
    QVERIFY(link.runNear([&] {
        ComPort port;
        SetUpNuvLink(port);
        port.setPort(server.portName());
        ParameterSet set = testSet();
        QuietUi ui;
        SleepPacer pacer;
        DeviceTransfers transfers(port, set, ui, pacer);
        try {
            answer = transfers.writeParameters();
        } catch (const EComPort& e) {
            failure = e.text();
        }
    }));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(answer, TransferMessage::WriteSuccessful);
    QCOMPARE(device.lastWritten(), testSet());
    const qint64 gap = smallestGap(device.received());
    qInfo("smallest gap at the device: %lld ms", static_cast<long long>(gap));
    QVERIFY2(gap >= 195, qPrintable(QString::number(gap)));
}

void TestWan::outageMidWrite()
{
    // The link goes dead for 14 s some seconds into a write: the write says that the link
    // stalled and that the station may hold part of the set, and no byte reaches the device
    // after that, not even once the link is back.
    WanLink link(40, 0, 0);
    if (!link.up())
        QSKIP(qPrintable(QStringLiteral("no far network here: ") + link.problem()));
    SimulatedNuv device;
    SerialServerProcess server(Kind::Ser2NetRaw, device.portName());
    server.placeIn(link.farNamespace(), WanLink::farAddress());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));

    QElapsedTimer clock;
    clock.start();
    std::thread outage([&link] {
        QThread::msleep(4000);
        link.setLoss(100);
        // Longer than the wait for an acknowledgement, so the write is told before it ends.
        QThread::msleep(14000);
        link.setLoss(0);
    });
    QString failure;
    std::size_t atMessage = 0;
    std::optional<TransferMessage> answer;
    const bool ran = link.runNear([&] {
        ComPort port;
        SetUpNuvLink(port);
        port.setPort(server.portName());
        ParameterSet set = testSet();
        QuietUi ui;
        SleepPacer pacer;
        DeviceTransfers transfers(port, set, ui, pacer);
        try {
            answer = transfers.writeParameters();
        } catch (const EComPort& e) {
            atMessage = device.received().size();
            failure = e.text();
        }
    });
    const qint64 toldAfterMs = clock.elapsed();
    outage.join();
    QVERIFY(ran);
    QVERIFY2(!answer, "the write ended with the device's answer");
    qInfo("told after %lld ms: %s", static_cast<long long>(toldAfterMs), qPrintable(failure));
    QVERIFY2(failure.startsWith(EComPort::WriteFailed.toString()), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("network link stalled")), qPrintable(failure));
    QVERIFY2(failure.endsWith(DeviceTransfers::partialSetText()), qPrintable(failure));
    // The link is back; whatever was still queued would arrive now.
    QThread::msleep(3000);
    QCOMPARE(device.received().size(), atMessage);
    QVERIFY(atMessage < 3 + 51);
}

void TestWan::outageMidRead()
{
    // The device sends its answer slowly; the link dies half-way: the read says that the link
    // stalled, not that the device is silent, and gives no advice about a partial set (a
    // read sends nothing).
    WanLink link(40, 0, 0);
    if (!link.up())
        QSKIP(qPrintable(QStringLiteral("no far network here: ") + link.problem()));
    SimulatedNuv device;
    device.setParameterSet(testSet());
    device.setPaceMs(30);
    SerialServerProcess server(Kind::Ser2NetRaw, device.portName());
    server.placeIn(link.farNamespace(), WanLink::farAddress());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));

    std::thread outage([&link] {
        QThread::msleep(1500);
        link.setLoss(100);
        QThread::msleep(7000);
        link.setLoss(0);
    });
    QString failure;
    std::optional<TransferMessage> answer;
    const bool ran = link.runNear([&] {
        ComPort port;
        SetUpNuvLink(port);
        port.setPort(server.portName());
        ParameterSet set{};
        QuietUi ui;
        SleepPacer pacer;
        DeviceTransfers transfers(port, set, ui, pacer);
        try {
            answer = transfers.readParameters();
        } catch (const EComPort& e) {
            failure = e.text();
        }
    });
    outage.join();
    QVERIFY(ran);
    QVERIFY2(!answer, "the read ended with the device's answer");
    QVERIFY2(failure.startsWith(EComPort::ReadFailed.toString()), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("network link stalled")), qPrintable(failure));
    QVERIFY2(!failure.contains(DeviceTransfers::partialSetText()), qPrintable(failure));
}

void TestWan::silentDeviceFarAway()
{
    // A silent device behind a working far link is the device's silence, not the link's.
    WanLink link(75, 20, 0);
    if (!link.up())
        QSKIP(qPrintable(QStringLiteral("no far network here: ") + link.problem()));
    SimulatedNuv device;
    device.setFault(SimulatedNuv::Fault::Silent);
    SerialServerProcess server(Kind::Ser2NetRaw, device.portName());
    server.placeIn(link.farNamespace(), WanLink::farAddress());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    std::optional<TransferMessage> answer;
    QString failure;
    QVERIFY(link.runNear([&] {
        ComPort port;
        SetUpNuvLink(port);
        port.setPort(server.portName());
        ParameterSet set{};
        QuietUi ui;
        SleepPacer pacer;
        DeviceTransfers transfers(port, set, ui, pacer);
        try {
            answer = transfers.readParameters();
        } catch (const EComPort& e) {
            failure = e.text();
        }
    }));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(answer, TransferMessage::NoResponse);
}

void TestWan::rawPortToAFarTelnetServer()
{
    // socket:// to an RFC 2217 server a round trip away: its negotiation comes after the
    // command has left, yet sooner than any answer could, and still names the remedy; the
    // write sends nothing more.
    WanLink link(75, 0, 0);
    if (!link.up())
        QSKIP(qPrintable(QStringLiteral("no far network here: ") + link.problem()));
    SimulatedNuv device;
    SerialServerProcess server(Kind::Ser2NetRfc2217, device.portName());
    server.placeIn(link.farNamespace(), WanLink::farAddress());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString name =
        QStringLiteral("socket://%1:%2").arg(WanLink::farAddress()).arg(server.tcpPort());
    QString remedy;
    std::optional<TransferMessage> answer;
    QVERIFY(link.runNear([&] {
        ComPort port;
        SetUpNuvLink(port);
        port.setPort(name);
        ParameterSet set = testSet();
        QuietUi ui;
        SleepPacer pacer;
        DeviceTransfers transfers(port, set, ui, pacer);
        try {
            answer = transfers.writeParameters();
        } catch (const EComPort& e) {
            remedy = e.remedy();
        }
    }));
    QVERIFY(!answer);
    QVERIFY2(
        remedy.contains(
            QStringLiteral("rfc2217://%1:%2").arg(WanLink::farAddress()).arg(server.tcpPort())),
        qPrintable(remedy));
    QThread::msleep(1000);
    // At most the command reached the device (its 0xFF eaten by the Telnet layer).
    QVERIFY2(device.received().size() <= 3, qPrintable(QString::number(device.received().size())));
}

void TestWan::secondAddressOfAName()
{
    // A name with two addresses, the first a dead host: the second still gets its chance.
    WanLink link(20, 0, 0);
    if (!link.up())
        QSKIP(qPrintable(QStringLiteral("no far network here: ") + link.problem()));
    SimulatedNuv device;
    device.setParameterSet(testSet());
    SerialServerProcess server(Kind::Ser2NetRaw, device.portName());
    server.placeIn(link.farNamespace(), WanLink::farAddress());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QByteArray hosts = WanLink::deadAddress().toLatin1() + " nuv-far.test\n" +
                             WanLink::farAddress().toLatin1() + " nuv-far.test\n";
    std::optional<TransferMessage> answer;
    QString failure;
    ParameterSet set{};
    QElapsedTimer clock;
    clock.start();
    QVERIFY(link.runNear(
        [&] {
            ComPort port;
            SetUpNuvLink(port);
            port.setPort(QStringLiteral("socket://nuv-far.test:%1").arg(server.tcpPort()));
            QuietUi ui;
            SleepPacer pacer;
            DeviceTransfers transfers(port, set, ui, pacer);
            try {
                answer = transfers.readParameters();
            } catch (const EComPort& e) {
                failure = e.text();
            }
        },
        hosts));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(answer, TransferMessage::ReadSuccessful);
    QCOMPARE(set, testSet());
    // The dead address came first and had its own time.
    QVERIFY2(clock.elapsed() >= NetworkTransport::ConnectTimeoutMs,
             qPrintable(QString::number(clock.elapsed())));
}

void TestWan::everyAddressTriedIsNamed()
{
    // Neither address of the name serves the port: the failure says what each said.
    WanLink link(20, 0, 0);
    if (!link.up())
        QSKIP(qPrintable(QStringLiteral("no far network here: ") + link.problem()));
    const QByteArray hosts = WanLink::deadAddress().toLatin1() + " nuv-far.test\n" +
                             WanLink::farAddress().toLatin1() + " nuv-far.test\n";
    QString failure;
    QVERIFY(link.runNear(
        [&] {
            ComPort port;
            SetUpNuvLink(port);
            port.setPort(
                QStringLiteral("socket://nuv-far.test:%1").arg(SerialServerProcess::freePort()));
            try {
                port.setConnected(true);
            } catch (const EComPort& e) {
                failure = e.text();
            }
        },
        hosts));
    const QString first = failure.section(u'\n', 0, 0);
    QVERIFY2(first.startsWith(EComPort::OpenFailed.toString()), qPrintable(failure));
    QVERIFY2(first.contains(WanLink::deadAddress() + QStringLiteral(": no answer within 3 s")),
             qPrintable(first));
    QVERIFY2(first.contains(WanLink::farAddress() + QStringLiteral(": ")), qPrintable(first));
}

QTEST_GUILESS_MAIN(TestWan)
#include "tst_wan.moc"
