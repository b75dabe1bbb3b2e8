// Times a parameter read and a parameter write through the window, as the operator starts
// them, against the simulated device over a pseudo-terminal with the real pauses. Prints how
// close each comes to the minimum the protocol's pacing allows, and the CPU time the whole
// program (window thread and transfer thread) used meanwhile.
//
// Runs without a display: QT_QPA_PLATFORM=offscreen is set unless a platform is given.
#include "ComPort.h"
#include "Resource.h"
#include "SimulatedNuv.h"
#include "mainfrm.h"

#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& tv) {
        return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <typename Operation>
bool measure(const char* name, double minimumSeconds, Operation operation)
{
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    const bool ok = operation();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = processCpuSeconds() - cpuBefore;
    std::printf("%-6s wall %7.3f s  minimum %7.3f s  ratio %.4f (%+.2f %%)  cpu %.3f s (%.2f %% "
                "of wall)  %s\n",
                name, wall, minimumSeconds, wall / minimumSeconds,
                (wall / minimumSeconds - 1.0) * 100.0, cpu, cpu / wall * 100.0,
                ok ? "ok" : "FAILED");
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SimulatedNuv device;
    ParameterSet deviceSet;
    for (std::size_t i = 0; i < deviceSet.size(); ++i)
        deviceSet[i] = static_cast<std::uint8_t>(i * 7);
    device.setParameterSet(deviceSet);

    TMain window;
    window.comPort().setPort(device.portName());
    QString last;
    window.messageBoxHook = [&last](const QString&, const QString& text, bool) { last = text; };
    window.show();
    QCoreApplication::processEvents();

    const auto click = [&window](const char* name) {
        window.findChild<QPushButton*>(QLatin1String(name))->click();
    };
    const double readMinimum = 102 * 0.020;
    const double writeMinimum = 0.200 + 51 * 0.200 + 51 * 0.020;
    bool ok = measure("read", readMinimum, [&] {
        click("Empfangen_Button");
        return last == Resource::ReadSuccessful && window.parameterSet() == deviceSet;
    });
    ok &= measure("write", writeMinimum, [&] {
        click("Senden_Button");
        return last == Resource::WriteSuccessful && device.lastWritten() == window.parameterSet();
    });
    return ok ? 0 : 1;
}
