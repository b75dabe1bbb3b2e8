// The history at size: the "History..." dialog's open time and the memory it adds, and
// `nuvctl log`'s time to its first line, its time to the end and its peak memory, for
// logbooks of 100k and 1M entries of one station and of 32, beside the goals.
//
//     QT_QPA_PLATFORM=offscreen history_bench [runs]
//
// Open time: from the dialog's construction to its first lines painted (the first batch
// taken and the event loop through). Memory: the process's peak resident size is reset before
// the dialog opens, so the figure is what opening added at its worst, whatever filling the
// logbook took before.
//
// nuvctl's peak is read from its own /proc status as it exits (stopped there by ptrace): the
// rusage of a child counts the memory of the process it was started from as well.
#include "HistoryDialog.h"
#include "HistoryModel.h"
#include "LogbookSession.h"
#include "LongHistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A field of /proc/PID/status in MB.
double statusMb(const QString& pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Starts the peak resident size of this process again from what it holds now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qWarning("the peak memory could not be reset: the figures may be too low");
}

struct Run
{
    double firstMs = -1; // the first byte of output
    double allMs = 0;
    double peakMb = -1; // -1: not known
};

// One nuvctl run, its output read and thrown away.
Run nuvctl(const QString& data, const QStringList& arguments)
{
    std::vector<QByteArray> args{QByteArray(NUVCTL_PATH)};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray home = "XDG_DATA_HOME=" + data.toLocal8Bit();
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (qstrncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            envp.push_back(*e);
    envp.push_back(const_cast<char*>(home.constData()));
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        qFatal("no pipe");

    Run run;
    QElapsedTimer timer;
    // Nothing of this process's output waits in a buffer the child could write again.
    std::fflush(stdout);
    std::fflush(stderr);
    timer.start();
    const pid_t child = fork();
    if (child < 0)
        qFatal("could not start nuvctl");
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // Where tracing is not allowed it runs all the same, its peak unknown.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0)
            raise(SIGSTOP);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    std::atomic<qint64> firstNs{-1};
    std::thread reader([&] {
        char buffer[65536];
        ssize_t got = 0;
        while ((got = read(out[0], buffer, sizeof buffer)) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            qint64 none = -1;
            firstNs.compare_exchange_strong(none, timer.nsecsElapsed());
        }
    });
    int status = 0;
    // Stopped before exec: from now on it stops again as it exits.
    if (waitpid(child, &status, 0) != child)
        qFatal("nuvctl did not start");
    if (WIFSTOPPED(status)) {
        ptrace(
            PTRACE_SETOPTIONS, child, nullptr,
            reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL));
        ptrace(PTRACE_CONT, child, nullptr, nullptr);
    }
    const QString pid = QString::number(child);
    while (WIFSTOPPED(status)) {
        if (waitpid(child, &status, 0) != child)
            qFatal("lost nuvctl");
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        int signal = 0;
        const int event = status >> 16;
        if (event == PTRACE_EVENT_EXIT)
            run.peakMb = statusMb(pid, "VmHWM"); // its memory still there
        else if (event == 0 && WSTOPSIG(status) != SIGTRAP)
            signal = WSTOPSIG(status); // its own signals go on to it
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(qintptr(signal)));
    }
    reader.join();
    close(out[0]);
    run.allMs = double(timer.nsecsElapsed()) / 1e6;
    run.firstMs = double(firstNs.load()) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qWarning("nuvctl %s ended with %d", qPrintable(arguments.join(u' ')), status);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString logbookName(qint64 count, int stations)
{
    return QStringLiteral("%1 entries, %2 station%3")
        .arg(count, 7)
        .arg(stations, 2)
        .arg(stations == 1 ? QStringLiteral(" ") : QStringLiteral("s"));
}

// Reads the whole history in pages as `nuvctl log` does (1000 entries, then 4000), nothing
// printed; the entries read.
qint64 readPages(const Logbook& logbook, bool oneConnection)
{
    LogbookSession session;
    Logbook::Cursor cursor;
    qint64 entries = 0;
    while (!cursor.end) {
        const int size = entries == 0 ? 1000 : 4000;
        const Logbook::Page page = oneConnection ? logbook.newest({}, cursor, size, session)
                                                 : logbook.newest({}, cursor, size);
        if (page.status.failed())
            qFatal("%s", qPrintable(page.status.message));
        entries += page.entries.size();
        cursor = page.next;
    }
    return entries;
}

struct Reading
{
    QString logbook;
    double oneQueryMs = 0;
    double oneConnectionMs = 0;
    double eachPageMs = 0;
};

struct Listing
{
    QString logbook;
    QString command;
    Run run; // medians
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 3);
    std::printf("The history dialog (goals: open <= 300 ms, <= 50 MB more memory)\n");
    std::printf("%-28s %10s %10s %10s\n", "logbook", "open ms", "+peak MB", "rows read");
    std::fflush(stdout);
    const QList<QStringList> commands{QStringList{"log", "station0", "-n", "20"},
                                      QStringList{"log", "station0"}, QStringList{"log"}};
    QList<Listing> listings;
    QList<Reading> readings;
    for (const qint64 count : {100000LL, 1000000LL}) {
        for (const int stations : {1, 32}) {
            QTemporaryDir dir;
            const Logbook logbook(dir.filePath(QStringLiteral("NUV_Ini/logbook.sqlite")));
            if (!fillLongHistory(logbook, count, stations))
                qFatal("could not fill the logbook");
            double openMs = 0;
            double added = 0;
            qint64 rowsRead = 0;
            {
                resetPeak();
                const double before = statusMb(QStringLiteral("self"), "VmRSS");
                QElapsedTimer timer;
                timer.start();
                HistoryDialog dialog(QStringLiteral("station0"), logbook);
                dialog.show();
                if (!QTest::qWaitFor([&] { return dialog.model().rowCount() > 0; }, 60000))
                    qFatal("no lines");
                QCoreApplication::processEvents();
                openMs = double(timer.nsecsElapsed()) / 1e6;
                added = statusMb(QStringLiteral("self"), "VmHWM") - before;
                rowsRead = dialog.model().rowsRead();
                dialog.close();
            }
            std::printf("%-28s %10.1f %10.1f %10lld\n", qPrintable(logbookName(count, stations)),
                        openMs, added, static_cast<long long>(rowsRead));
            std::fflush(stdout);
            const auto timed = [&](const std::function<qint64()>& read) {
                std::vector<double> ms;
                for (int i = 0; i < runs; ++i) {
                    QElapsedTimer timer;
                    timer.start();
                    if (read() != count)
                        qFatal("not every entry read");
                    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
                }
                return median(ms);
            };
            Reading reading;
            reading.logbook = logbookName(count, stations);
            reading.oneQueryMs = timed([&] {
                qint64 entries = 0;
                if (logbook.visit({}, [&](Logbook::Record&&) { ++entries; }).failed())
                    qFatal("could not read the logbook");
                return entries;
            });
            reading.oneConnectionMs = timed([&] { return readPages(logbook, true); });
            reading.eachPageMs = timed([&] { return readPages(logbook, false); });
            readings.append(reading);
            for (const QStringList& arguments : commands) {
                std::vector<double> first, all, peak;
                for (int i = 0; i < runs; ++i) {
                    const Run run = nuvctl(dir.path(), arguments);
                    first.push_back(run.firstMs);
                    all.push_back(run.allMs);
                    peak.push_back(run.peakMb);
                }
                listings.append({logbookName(count, stations),
                                 arguments.join(u' '),
                                 {median(first), median(all), median(peak)}});
            }
        }
    }

    std::printf("\nnuvctl log (goals: the first line at once, memory flat: 1M entries as 100k)"
                "; medians of %d\n",
                runs);
    std::printf("%-28s %-22s %12s %10s %10s %12s\n", "logbook", "command", "first line ms",
                "all ms", "peak MB", "vs 100k MB");
    for (const Listing& listing : std::as_const(listings)) {
        const bool known = listing.run.peakMb >= 0;
        const QString peak = known ? QString::number(listing.run.peakMb, 'f', 1)
                                   : QStringLiteral("-"); // not traced here
        // The same command on the logbook of 100k entries of as many stations.
        QString flat = QStringLiteral("-");
        if (known && !listing.logbook.startsWith(QStringLiteral(" 100000"))) {
            const QString small = QStringLiteral(" 100000") + listing.logbook.mid(7);
            for (const Listing& other : std::as_const(listings))
                if (other.logbook == small && other.command == listing.command &&
                    other.run.peakMb >= 0)
                    flat = QString::number(listing.run.peakMb - other.run.peakMb, 'f', 1);
        }
        std::printf("%-28s %-22s %12.1f %10.1f %10s %12s\n", qPrintable(listing.logbook),
                    qPrintable(listing.command), listing.run.firstMs, listing.run.allMs,
                    qPrintable(peak), qPrintable(flat));
    }

    std::printf("\nThe whole history read in pages, nothing printed (goal: about what one query "
                "over all entries costs); medians of %d\n",
                runs);
    std::printf("%-28s %16s %18s %18s\n", "logbook", "one query ms", "one connection ms",
                "one a page ms");
    for (const Reading& reading : std::as_const(readings))
        std::printf("%-28s %16.1f %18.1f %18.1f\n", qPrintable(reading.logbook), reading.oneQueryMs,
                    reading.oneConnectionMs, reading.eachPageMs);
    return 0;
}
