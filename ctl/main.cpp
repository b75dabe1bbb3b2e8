// nuvctl: the NUV_Ini command line, for scripts and many stations. All the work is done by
// the library; this sets up the process: streams, real pauses, the system's port list and
// the stop signals.
#include "ConsoleUi.h"
#include "ExitStatus.h"
#include "FileSizeSignal.h"
#include "Fleet.h"
#include "Nuvctl.h"
#include "SerialPortList.h"
#include "SleepPacer.h"
#include "StandardStreams.h"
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
std::atomic_int endSignal{0};
static_assert(std::atomic_int::is_always_lock_free);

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

// Logout, shutdown (SIGTERM) or a closed terminal (SIGHUP) must not leave the NUV with part of
// a parameter set: a command that has begun sending runs to its end, one that has not sends
// nothing; then the process ends with the signal's status. The first one counts; a logout
// sends both.
extern "C" void onEndRequest(int signal)
{
    int none = 0;
    endSignal.compare_exchange_strong(none, signal);
}

QString signalName(int signal)
{
    return signal == SIGHUP ? QStringLiteral("SIGHUP") : QStringLiteral("SIGTERM");
}

} // namespace

int main(int argc, char* argv[])
{
    // Before anything is opened: a file-size limit fails a write instead of killing us, and
    // no file takes the number of a closed standard stream.
    ignoreFileSizeSignal();
    StandardStreams::guardClosed();
    // A fleet's pool grows with what the process may open.
    Fleet::raiseDescriptorLimit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nuvctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NUV_VERSION));
    Translations::install();

    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    struct sigaction endAction = {};
    endAction.sa_handler = onEndRequest;
    sigemptyset(&endAction.sa_mask);
    // SA_RESTART restarts no blocked open: every file is opened without blocking (a named
    // pipe as a configuration or parameter file is refused at once), and Qt's own opens
    // retry after a signal anyway. It keeps a write to a slow pipe from failing half-way.
    endAction.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &endAction, nullptr);
    sigaction(SIGHUP, &endAction, nullptr);

    QTextStream out(stdout);
    QTextStream err(stderr);
    SleepPacer pacer;
    SerialPortList ports;
    Nuvctl nuvctl(out, err, pacer, ports);
    nuvctl.setShowProgress(::isatty(STDERR_FILENO) == 1);
    nuvctl.setStopFlags(&stopRequested, &transferRunning);
    ConsoleUi::setEndRequest(&endSignal);
    QByteArrayList raw;
    for (int i = 1; i < argc; ++i)
        raw.append(QByteArray(argv[i]));
    const QString argumentProblem = StandardStreams::argumentProblem(raw);
    int status = ExitStatus::UsageError;
    if (argumentProblem.isEmpty())
        status = nuvctl.run(QCoreApplication::arguments());
    else
        err << "nuvctl: " << argumentProblem << '\n' << Qt::flush;

    // A backup that reports success must have its output.
    const QString lost = StandardStreams::writeProblem(out, stdout);
    if (!lost.isEmpty()) {
        err << "nuvctl: " << lost << '\n' << Qt::flush;
        if (status != ExitStatus::Stopped)
            status = ExitStatus::UsageError;
    }
    if (const int signal = endSignal.load()) {
        err << QCoreApplication::translate("Nuvctl", "Ended by %1 after the command had finished.")
                   .arg(signalName(signal))
            << '\n'
            << Qt::flush;
        return ExitStatus::ofSignal(signal);
    }
    return status;
}
