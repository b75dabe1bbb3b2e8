// nuvctl: the NUV_Ini command line, for scripts and many stations. All the work is done by
// the library; this sets up the process: streams, real pauses, the system's port list and
// Ctrl+C.
#include "Nuvctl.h"
#include "SerialPortList.h"
#include "SleepPacer.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic_bool stopRequested{false};
std::atomic_bool transferRunning{false};
static_assert(std::atomic_bool::is_always_lock_free);

// During a transfer Ctrl+C asks it to stop between two bytes, so the link closes in order
// and the operator learns what the device holds. Otherwise (and at a second Ctrl+C) the
// process ends the usual way.
extern "C" void onInterrupt(int signal)
{
    if (transferRunning.load() && !stopRequested.load()) {
        stopRequested.store(true);
        return;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nuvctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NUV_VERSION));
    Translations::install();

    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    QTextStream out(stdout);
    QTextStream err(stderr);
    SleepPacer pacer;
    SerialPortList ports;
    Nuvctl nuvctl(out, err, pacer, ports);
    nuvctl.setShowProgress(::isatty(STDERR_FILENO) == 1);
    nuvctl.setStopFlags(&stopRequested, &transferRunning);
    return nuvctl.run(QCoreApplication::arguments());
}
