// Times a parameter read and a parameter write through the window over network ports: ser2net
// on loopback, raw TCP and telnet(rfc2217), in front of the simulated device on a
// pseudo-terminal, with the real pauses. For each it prints the wall time of the click, the
// time the link took to open (until the device saw the command's first byte), the ratio of
// the rest to the minimum the protocol's pacing allows, and for the write the smallest gap
// between two parameter bytes as the device received them.
//
// Runs without a display: QT_QPA_PLATFORM=offscreen is set unless a platform is given.
#include "ComPort.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "mainfrm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <chrono>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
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
            std::printf("%-24s %-5s FAILED: nothing reached the device\n", qPrintable(label), name);
            return false;
        }
        const Clock::time_point first =
            deviceStart + std::chrono::milliseconds(received.front().elapsedMs);
        const double linkOpen = seconds(first - start);
        const double rest = seconds(end - first);
        std::printf("%-24s %-5s wall %7.3f s  open %5.3f s  then %7.3f s  minimum %7.3f s  "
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
    for (auto kind :
         {SerialServerProcess::Kind::Ser2NetRaw, SerialServerProcess::Kind::Ser2NetRfc2217,
          SerialServerProcess::Kind::SocatRaw}) {
        const QString label = SerialServerProcess::label(kind);
        SerialServerProcess server(kind, device.portName());
        QString error;
        if (!server.start(&error)) {
            std::printf("%-24s not run: %s\n", qPrintable(label), qPrintable(error));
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
    return ok ? 0 : 1;
}
