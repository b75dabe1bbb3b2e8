// Times a parameter read and a parameter write through the window over network ports: ser2net
// on loopback, raw TCP and telnet(rfc2217), in front of the simulated device on a
// pseudo-terminal, with the real pauses. For each it prints the wall time of the click, the
// time the link took to open (until the device saw the command's first byte), the ratio of
// the rest to the minimum the protocol's pacing allows, and for the write the smallest gap
// between two parameter bytes as the device received them.
//
// Then it opens the link against servers that are wrong, slow or hostile, a few times each,
// and prints the longest open, how it ended, and the process's peak memory meanwhile (the
// peak is reset before each kind of server). The silent name server needs namespaces of its
// own (root); without them that line says so.
//
// Then, as root, the same transfers over a far network of their own (two network namespaces
// joined by vde_switch and wirefilter: round trips of 50, 150 and 300 ms, each way +/- 40 ms
// of jitter and 3 % of the packets lost), ser2net in the far namespace beside the device:
// wall time over the protocol's minimum, the goal for a read (the minimum plus 3 round trips,
// 7 for RFC 2217), and the smallest gap at the device for a write. --lan skips this part.
//
// Runs without a display: QT_QPA_PLATFORM=offscreen is set unless a platform is given.
#include "ComPort.h"
#include "DeviceTransfers.h"
#include "EComPort.h"
#include "LoggingSerialServer.h"
#include "MisbehavingServer.h"
#include "NetworkTransport.h"
#include "NuvLink.h"
#include "OperationUi.h"
#include "PrivateNameServer.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "SleepPacer.h"
#include "WanLink.h"
#include "mainfrm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QTcpSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The process's peak resident memory in KiB since the last reset.
qint64 peakKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified().split(' ')[0].toLongLong();
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Opens name a few times; prints the longest open, how the last one ended and the peak
// memory. False when an open ran past the link's own limit.
bool measureOpens(const QString& label, const QString& name)
{
    constexpr int Tries = 3;
    resetPeak();
    double longest = 0;
    QString ended;
    for (int i = 0; i < Tries; ++i) {
        ComPort port;
        SetUpNuvLink(port);
        port.setPort(name);
        const Clock::time_point start = Clock::now();
        try {
            port.setConnected(true);
            ended = QStringLiteral("opened");
            port.setConnected(false);
        } catch (const EComPort& e) {
            ended = e.systemReason();
        }
        longest = std::max(longest, seconds(Clock::now() - start));
    }
    const double limit = NetworkTransport::OpenTimeoutMs / 1000.0;
    std::printf("%-48s longest open %6.3f s (limit %4.1f s)  peak memory %5.1f MiB  %s\n",
                qPrintable(label), longest, limit, double(peakKib()) / 1024.0,
                qPrintable(ended.left(60)));
    return longest <= limit;
}

class QuietUi : public OperationUi
{
public:
    void setBusyCursor(bool) override {}
    void setGauge(int) override {}
    void showMessage(TransferMessage message) override { last = message; }
    void parameterSetToForm() override {}
    void formToParameterSet() override {}
    TransferMessage last = TransferMessage::NoResponse;
};

// The far-network table; false when a transfer failed or a gap was short.
bool measureWan(SimulatedNuv& device, const ParameterSet& deviceSet)
{
    constexpr int ReadRuns = 5;
    const double readMinimum = 102 * 0.020;
    const double writeMinimum = 0.200 + 51 * 0.200 + 51 * 0.020;
    std::printf("\nFar network: each way +/- 40 ms of jitter, 3 %% loss; wall / minimum (reads: "
                "the median of %d); smallest gap at the device (frame to first byte included); "
                "*: ser2net with chardelay off\n",
                ReadRuns);
    std::printf("%-8s %-8s %-6s %8s %8s %7s %7s %9s  %s\n", "RTT", "server", "op", "wall s",
                "min s", "ratio", "goal", "gap ms", "result");
    bool ok = true;
    for (const int rtt : {50, 150, 300}) {
        WanLink link(rtt / 2, 40, 3);
        if (!link.up()) {
            std::printf("not run: %s\n", qPrintable(link.problem()));
            return true;
        }
        using Server = SerialServerProcess;
        // ser2net as it comes, then reads only as the README sets it up (chardelay off: it
        // holds the device's bytes for some character times before it sends them on).
        const std::pair<Server::Kind, bool> servers[] = {{Server::Kind::Ser2NetRaw, true},
                                                         {Server::Kind::Ser2NetRfc2217, true},
                                                         {Server::Kind::Ser2NetRaw, false},
                                                         {Server::Kind::Ser2NetRfc2217, false}};
        for (const auto& [kind, charDelay] : servers) {
            SerialServerProcess server(kind, device.portName(),
                                       {.kickOldUser = true, .charDelay = charDelay});
            server.placeIn(link.farNamespace(), WanLink::farAddress());
            QString error;
            if (!server.start(&error)) {
                std::printf("not run: %s\n", qPrintable(error));
                ok = false;
                continue;
            }
            const bool telnet = kind == SerialServerProcess::Kind::Ser2NetRfc2217;
            for (const bool write : {false, true}) {
                if (write && !charDelay)
                    continue;
                // A lost packet costs a read a retransmission time-out: the median of a few
                // reads; each write once (its gap is the smallest of 52).
                std::vector<double> walls;
                QString failure;
                bool fine = true;
                QString gap = QStringLiteral("-");
                for (int run = 0; run < (write ? 1 : ReadRuns); ++run) {
                    device.clearReceived();
                    ParameterSet set = deviceSet;
                    QuietUi ui;
                    Clock::duration took{};
                    link.runNear([&] {
                        ComPort port;
                        SetUpNuvLink(port);
                        port.setPort(server.portName());
                        SleepPacer pacer;
                        DeviceTransfers transfers(port, set, ui, pacer);
                        const Clock::time_point start = Clock::now();
                        try {
                            if (write)
                                transfers.writeParameters();
                            else
                                transfers.readParameters();
                        } catch (const EComPort& e) {
                            failure = e.text().split(u'\n').first();
                        }
                        took = Clock::now() - start;
                    });
                    walls.push_back(seconds(took));
                    fine &=
                        failure.isEmpty() && ui.last == (write ? TransferMessage::WriteSuccessful
                                                               : TransferMessage::ReadSuccessful);
                    if (write) {
                        const auto received = device.received();
                        qint64 smallest = -1;
                        for (std::size_t i = 3; i < received.size() && i < 3 + 51; ++i) {
                            const qint64 g = received[i].elapsedMs - received[i - 1].elapsedMs;
                            smallest = smallest < 0 ? g : std::min(smallest, g);
                        }
                        gap = QString::number(smallest);
                        ok &= smallest >= 195;
                    }
                }
                std::sort(walls.begin(), walls.end());
                const double wall = walls[walls.size() / 2];
                const double minimum = write ? writeMinimum : readMinimum;
                QString goal = QStringLiteral("-");
                if (!write)
                    goal = QString::number(
                        (readMinimum + (telnet ? 7 : 3) * rtt / 1000.0) / minimum, 'f', 3);
                ok &= fine;
                std::printf(
                    "%-8s %-8s %-6s %8.3f %8.3f %7.3f %7s %9s  %s\n",
                    qPrintable(QStringLiteral("%1 ms").arg(rtt)),
                    telnet ? (charDelay ? "rfc2217" : "rfc2217*") : (charDelay ? "raw" : "raw*"),
                    write ? "write" : "read", wall, minimum, wall / minimum, qPrintable(goal),
                    qPrintable(gap), fine ? "ok" : qPrintable(QStringLiteral("FAILED ") + failure));
                std::fflush(stdout);
            }
        }
    }
    return ok;
}
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The device's record of received bytes counts from its creation.
    const Clock::time_point deviceStart = Clock::now();
    SimulatedNuv device;
    ParameterSet deviceSet;
    for (std::size_t i = 0; i < deviceSet.size(); ++i)
        deviceSet[i] = static_cast<std::uint8_t>(i * 7);
    deviceSet[3] = 0xFF; // Telnet's escape travels doubled
    deviceSet[4] = 0x0D;
    device.setParameterSet(deviceSet);

    TMain window;
    RecordingDialogs dialogs;
    window.setDialogs(dialogs);
    window.show();
    QDeadlineTimer settled(500);
    while (!settled.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(settled.remainingTime()));

    const auto click = [&window](const char* name) {
        window.findChild<QPushButton*>(QLatin1String(name))->click();
    };
    const double readMinimum = 102 * 0.020;
    const double writeMinimum = 0.200 + 51 * 0.200 + 51 * 0.020;

    // Runs one transfer; returns whether it succeeded.
    const auto measure = [&](const QString& label, const char* name, double minimum,
                             const auto& operation) {
        device.clearReceived();
        const Clock::time_point start = Clock::now();
        const bool ok = operation();
        const Clock::time_point end = Clock::now();
        const auto received = device.received();
        if (received.empty()) {
            std::printf("%-48s %-5s FAILED: nothing reached the device\n", qPrintable(label), name);
            return false;
        }
        const Clock::time_point first =
            deviceStart + std::chrono::milliseconds(received.front().elapsedMs);
        const double linkOpen = seconds(first - start);
        const double rest = seconds(end - first);
        std::printf("%-48s %-5s wall %7.3f s  open %5.3f s  then %7.3f s  minimum %7.3f s  "
                    "ratio %.4f (%+.2f %%)",
                    qPrintable(label), name, seconds(end - start), linkOpen, rest, minimum,
                    rest / minimum, (rest / minimum - 1.0) * 100.0);
        // The parameter bytes of a write follow its 3-byte command.
        if (received.size() > 4) {
            qint64 smallest = -1;
            for (std::size_t i = 4; i < received.size(); ++i) {
                const qint64 gap = received[i].elapsedMs - received[i - 1].elapsedMs;
                if (smallest < 0 || gap < smallest)
                    smallest = gap;
            }
            std::printf("  smallest gap %lld ms", static_cast<long long>(smallest));
        }
        std::printf("  %s\n", ok ? "ok" : "FAILED");
        return ok;
    };

    bool ok = true;
    // ser2net as it comes, then as the user guide sets it up (kickolduser and chardelay off), and
    // socat.
    using Server = SerialServerProcess;
    const std::pair<Server::Kind, Server::Options> servers[] = {
        {Server::Kind::Ser2NetRaw, {}},
        {Server::Kind::Ser2NetRfc2217, {}},
        {Server::Kind::Ser2NetRaw, {.kickOldUser = false, .charDelay = false}},
        {Server::Kind::Ser2NetRfc2217, {.kickOldUser = false, .charDelay = false}},
        {Server::Kind::SocatRaw, {}}};
    for (const auto& [kind, options] : servers) {
        SerialServerProcess server(kind, device.portName(), options);
        const QString label = server.label();
        QString error;
        if (!server.start(&error)) {
            std::printf("%-48s not run: %s\n", qPrintable(label), qPrintable(error));
            ok = false;
            continue;
        }
        window.comPort().setPort(server.portName());
        ok &= measure(label, "read", readMinimum, [&] {
            click("Empfangen_Button");
            return dialogs.lastText() == Resource::ReadSuccessful &&
                   window.parameterSet() == deviceSet;
        });
        ok &= measure(label, "write", writeMinimum, [&] {
            click("Senden_Button");
            return dialogs.lastText() == Resource::WriteSuccessful &&
                   device.lastWritten() == window.parameterSet();
        });
    }

    // Servers that are wrong, slow or hostile, on loopback.
    for (auto kind :
         {MisbehavingServer::Kind::FloodNop, MisbehavingServer::Kind::AgreeThenFlood,
          MisbehavingServer::Kind::EndlessSubnegotiation, MisbehavingServer::Kind::RefusesBinary}) {
        MisbehavingServer server(kind, device.portName());
        ok &= measureOpens(MisbehavingServer::label(kind), server.portName());
    }
    {
        MisbehavingServer server(MisbehavingServer::Kind::SlowAgreement, device.portName(), 1500);
        ok &= measureOpens(QStringLiteral("agrees after 1.5 s"), server.portName());
    }
    {
        LoggingSerialServer silent(true, LoggingSerialServer::Mode::Silent);
        ok &= measureOpens(QStringLiteral("Telnet server, never answers"), silent.portName());
    }
    {
        SerialServerProcess raw(SerialServerProcess::Kind::SocatRaw, device.portName());
        QString error;
        if (raw.start(&error))
            ok &= measureOpens(QStringLiteral("rfc2217:// to a raw server"),
                               QStringLiteral("rfc2217://127.0.0.1:%1").arg(raw.tcpPort()));
    }
    {
        // ser2net without kickolduser, its port taken by a client elsewhere.
        SerialServerProcess busy(SerialServerProcess::Kind::Ser2NetRaw, device.portName(),
                                 {.kickOldUser = false});
        QString error;
        if (busy.start(&error)) {
            QTcpSocket elsewhere;
            elsewhere.connectToHost(QHostAddress::LocalHost, busy.tcpPort());
            elsewhere.waitForConnected(3000);
            ok &= measureOpens(QStringLiteral("ser2net refuses a second client"), busy.portName());
        }
    }
    for (auto behaviour :
         {PrivateNameServer::Behaviour::Silent, PrivateNameServer::Behaviour::NoSuchName}) {
        const QString label = behaviour == PrivateNameServer::Behaviour::Silent
                                  ? QStringLiteral("name server never answers")
                                  : QStringLiteral("name server: no such name");
        bool fine = true;
        const bool ran = PrivateNameServer::run(behaviour, [&] {
            fine = measureOpens(label, QStringLiteral("rfc2217://nuv-station.invalid:4001"));
        });
        if (!ran)
            std::printf("%-48s not run: needs namespaces of its own (root)\n", qPrintable(label));
        ok &= fine;
    }
    if (!QCoreApplication::arguments().contains(QStringLiteral("--lan")))
        ok &= measureWan(device, deviceSet);
    return ok ? 0 : 1;
}
