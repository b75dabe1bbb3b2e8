// Times a parameter read and a parameter write through the window, as the operator starts
// them, against the simulated device over a pseudo-terminal with the real pauses. Prints how
// close each comes to the minimum the protocol's pacing allows, and the CPU time the program
// (window thread and transfer thread, not the simulated device) used meanwhile.
//
// Runs without a display: QT_QPA_PLATFORM=offscreen is set unless a platform is given.
#include "ComPort.h"
#include "RecordingDialogs.h"
#include "Resource.h"
#include "SimulatedNuv.h"
#include "mainfrm.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

// Counts what the window's thread does besides waiting: its event loop waking up, and the
// gauge being painted.
class Wakeups : public QObject
{
public:
    explicit Wakeups(QWidget& gauge)
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this,
                [this] { ++awake; });
        gauge.installEventFilter(this);
    }

    int awake = 0;
    int gaugePaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++gaugePaints;
        return false;
    }
};

// The window's thread's own CPU time (the benchmark runs on it).
double windowThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The program's CPU time: the whole process less the simulated device's thread.
template <typename Operation>
bool measure(SimulatedNuv& device, Wakeups& wakeups, const char* name, double minimumSeconds,
             Operation operation)
{
    const auto programCpu = [&device] { return processCpuSeconds() - device.cpuSeconds(); };
    const double cpuBefore = programCpu();
    const double windowBefore = windowThreadCpuSeconds();
    const int awakeBefore = wakeups.awake;
    const int paintsBefore = wakeups.gaugePaints;
    const auto wallBefore = std::chrono::steady_clock::now();
    const bool ok = operation();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = programCpu() - cpuBefore;
    const double windowCpu = windowThreadCpuSeconds() - windowBefore;
    std::printf("%-7s wall %7.3f s  minimum %7.3f s  ratio %.4f (%+.2f %%)  cpu %.3f s (%.2f %% "
                "of wall), window thread %.3f s (%.2f %%)  wake-ups %d, gauge paints %d  %s\n",
                name, wall, minimumSeconds, wall / minimumSeconds,
                (wall / minimumSeconds - 1.0) * 100.0, cpu, cpu / wall * 100.0, windowCpu,
                windowCpu / wall * 100.0, wakeups.awake - awakeBefore,
                wakeups.gaugePaints - paintsBefore, ok ? "ok" : "FAILED");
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
    // Each transfer is recorded as in the program, into a logbook of the run's own.
    QTemporaryDir logbookFolder;
    window.setLogbook(logbookFolder.filePath(QStringLiteral("logbook.sqlite")));
    window.comPort().setPort(device.portName());
    RecordingDialogs dialogs;
    window.setDialogs(dialogs);
    window.show();
    // Let the start-up work that follows the first frame (the port list) finish first, as it
    // has long before an operator can click.
    QDeadlineTimer settled(500);
    while (!settled.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(settled.remainingTime()));

    // As an operator does it: the window active, the button clicked with the mouse, so the
    // focus is where it then is (and moves on when the button is switched off).
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window, 2000))
        std::printf("(the window did not become active)\n");
    const auto click = [&window](const char* name) {
        QTest::mouseClick(window.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    };
    Wakeups wakeups(*window.findChild<QWidget*>(QStringLiteral("COM_ProgressBar")));
    const double readMinimum = 102 * 0.020;
    const double writeMinimum = 0.200 + 51 * 0.200 + 51 * 0.020;
    // The first transfer after start also loads what the link and the cursor need once.
    const auto read = [&] {
        click("Empfangen_Button");
        return dialogs.lastText() == Resource::ReadSuccessful && window.parameterSet() == deviceSet;
    };
    bool ok = measure(device, wakeups, "read 1", readMinimum, read);
    ok &= measure(device, wakeups, "read 2", readMinimum, read);
    ok &= measure(device, wakeups, "write", writeMinimum, [&] {
        click("Senden_Button");
        return dialogs.lastText() == Resource::WriteSuccessful &&
               device.lastWritten() == window.parameterSet();
    });
    return ok ? 0 : 1;
}
