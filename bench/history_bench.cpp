// The history at size: the "History..." dialog's open time and the memory it adds, and
// `nuvctl log` start to end, for logbooks of 100k and 1M entries of one station and of 32,
// beside the goals (open within 300 ms, at most 50 MB more memory).
//
//     QT_QPA_PLATFORM=offscreen history_bench
//
// Open time: from the dialog's construction to its first lines painted (the first batch
// taken and the event loop through). Memory: the process's peak resident size before and
// after, so the figure is what opening added at its worst.
#include "HistoryDialog.h"
#include "HistoryModel.h"
#include "LongHistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Wall time and the peak resident size of one nuvctl run, its output thrown away.
std::pair<double, double> nuvctl(const QString& data, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    // Spawned, not forked: the child's peak is its own, not a copy of this process's.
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    std::fflush(stdout);
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        qFatal("could not start nuvctl");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {double(timer.nsecsElapsed()) / 1e6, double(usage.ru_maxrss) / 1024.0};
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    std::printf("%-28s %10s %10s %12s   goals: open <= 300 ms, <= 50 MB more\n", "history of",
                "open ms", "+peak MB", "rows read");
    for (const qint64 count : {100000LL, 1000000LL}) {
        for (const int stations : {1, 32}) {
            QTemporaryDir dir;
            const Logbook logbook(dir.filePath(QStringLiteral("NUV_Ini/logbook.sqlite")));
            if (!fillLongHistory(logbook, count, stations))
                qFatal("could not fill the logbook");
            const double before = peakMb();
            QElapsedTimer timer;
            timer.start();
            HistoryDialog dialog(QStringLiteral("station0"), logbook);
            dialog.show();
            if (!QTest::qWaitFor([&] { return dialog.model().rowCount() > 0; }, 60000))
                qFatal("no lines");
            QCoreApplication::processEvents();
            const double openMs = double(timer.nsecsElapsed()) / 1e6;
            const double added = peakMb() - before;
            std::printf("%7lld entries, %2d station%s  %10.1f %10.1f %12lld\n",
                        static_cast<long long>(count), stations, stations == 1 ? " " : "s", openMs,
                        added, static_cast<long long>(dialog.model().rowsRead()));
            dialog.close();

            for (const QStringList& arguments :
                 {QStringList{"log", "station0"}, QStringList{"log", "station0", "-n", "20"},
                  QStringList{"log"}}) {
                const auto [ms, mb] = nuvctl(dir.path(), arguments);
                std::printf("   nuvctl %-22s %10.1f ms  peak %6.1f MB\n",
                            qPrintable(arguments.join(u' ')), ms, mb);
            }
        }
    }
    return 0;
}
