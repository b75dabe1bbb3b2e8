// Times a parameter read and a parameter write against the simulated device over a
// pseudo-terminal, with the real pauses, and prints how close each comes to the minimum the
// protocol's pacing allows and how much CPU the operating thread used.
#include "ComPort.h"
#include "DeviceTransfers.h"
#include "OperationUi.h"
#include "SimulatedNuv.h"
#include "SleepPacer.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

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

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

template <typename Operation>
bool measure(const char* name, double minimumSeconds, Operation operation)
{
    const double cpuBefore = threadCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    const bool ok = operation();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = threadCpuSeconds() - cpuBefore;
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
    QCoreApplication app(argc, argv);
    SimulatedNuv device;
    ParameterSet deviceSet;
    for (std::size_t i = 0; i < deviceSet.size(); ++i)
        deviceSet[i] = static_cast<std::uint8_t>(i * 7);
    device.setParameterSet(deviceSet);

    ComPort port;
    port.afterOpen = ComPortAfterOpen;
    port.beforeClose = ComPortBeforeClose;
    port.setPort(device.portName());
    ParameterSet set{};
    QuietUi ui;
    SleepPacer pacer;
    DeviceTransfers transfers(port, set, ui, pacer);

    const double readMinimum = 102 * 0.020;
    const double writeMinimum = 0.200 + 51 * 0.200 + 51 * 0.020;
    bool ok = measure("read", readMinimum, [&] {
        transfers.readParameters();
        return ui.last == TransferMessage::ReadSuccessful && set == deviceSet;
    });
    ok &= measure("write", writeMinimum, [&] {
        transfers.writeParameters();
        return ui.last == TransferMessage::WriteSuccessful && device.lastWritten() == set;
    });
    return ok ? 0 : 1;
}
