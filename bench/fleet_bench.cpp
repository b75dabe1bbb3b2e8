// Runs `nuvctl read --all -o DIR` on 1, 8 and 32 simulated stations (pseudo-terminals, named
// in a station book of a scratch folder) and prints the wall time of each run, its ratio to
// one station, and the CPU time nuvctl used per station. The stations are read in parallel,
// so the wall time should hardly grow with their number.
//
// Then what the logbook costs a fleet: 32 stations read with the logbook and without it (its
// folder cannot be made, so recording gives up at once), the runs taking turns.
#include "SimulatedNuv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures
{
    double wall = -1;
    double cpuPerStation = 0;
};

// One run on n stations; a negative wall time when it failed. logbook: whether nuvctl can
// keep its logbook (in the scratch folder, never the user's).
Figures oneRun(int n, bool logbook = true)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimulatedNuv>> devices;
    QByteArray book;
    for (int i = 0; i < n; ++i) {
        devices.push_back(std::make_unique<SimulatedNuv>());
        book += QStringLiteral("[s%1]\nport=%2\n").arg(i).arg(devices.back()->portName()).toUtf8();
    }
    QDir().mkpath(dir.filePath("config/NUV_Ini"));
    QFile file(dir.filePath("config/NUV_Ini/stations.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(book) != book.size())
        return {};
    file.close();

    if (!logbook) {
        // A file where the logbook's folder would go: nothing can be recorded.
        QDir().mkpath(dir.filePath("nodata"));
        QFile blocker(dir.filePath("nodata/NUV_Ini"));
        if (!blocker.open(QIODevice::WriteOnly))
            return {};
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath(logbook ? "data" : "nodata"));
    process.setProcessEnvironment(env);
    const double cpuBefore = childCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(NUVCTL_PATH), {"read", "--all", "-o", dir.filePath("out")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0 ||
        (logbook && process.readAllStandardError().contains("logbook"))) {
        std::fprintf(stderr, "nuvctl read failed: %s\n", process.readAll().constData());
        return {};
    }
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    return {wall, (childCpuSeconds() - cpuBefore) / n};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    double oneWall = 0;
    double oneCpu = 0;
    for (const int n : {1, 8, 32}) {
        std::vector<Figures> all;
        for (int i = 0; i < runs; ++i) {
            const Figures f = oneRun(n);
            if (f.wall < 0)
                return 1;
            all.push_back(f);
        }
        std::sort(all.begin(), all.end(),
                  [](const Figures& a, const Figures& b) { return a.wall < b.wall; });
        const Figures median = all[all.size() / 2];
        if (n == 1) {
            oneWall = median.wall;
            oneCpu = median.cpuPerStation;
        }
        std::printf("fleet read  %2d stations  wall %.2f s  (%.2fx one)  CPU per station %.1f ms "
                    "(%.2fx one)  median of %d\n",
                    n, median.wall, median.wall / oneWall, median.cpuPerStation * 1000,
                    median.cpuPerStation / oneCpu, runs);
    }

    // The logbook's cost, in turns so that a busy machine weighs on both alike.
    std::vector<double> with;
    std::vector<double> without;
    for (int i = 0; i < 2 * runs + 1; ++i) {
        for (const bool logbook : {true, false}) {
            const Figures f = oneRun(32, logbook);
            if (f.wall < 0)
                return 1;
            (logbook ? with : without).push_back(f.wall);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double withWall = median(with);
    const double withoutWall = median(without);
    std::printf("fleet read  32 stations  with the logbook %.3f s  without %.3f s  (%+.2f %%)  "
                "medians of %zu\n",
                withWall, withoutWall, (withWall / withoutWall - 1) * 100, with.size());
    return 0;
}
