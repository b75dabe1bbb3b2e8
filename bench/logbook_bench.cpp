// The logbook's costs: listing a long logbook (what `nuvctl log` does) and recording one entry
// (what every transfer and every station of a fleet adds).
//
//     logbook_bench [ENTRIES [FOLDER [LONG]]]  (default 100000; FOLDER: keep the logbook there,
//                                           FOLDER/NUV_Ini/logbook.sqlite, e.g. to profile;
//                                           LONG: the engines' long logbook, default 1000000)
//
// Fills a scratch logbook with ENTRIES entries of 32 stations, then prints the time to list
// them all as text lines, one station and the last day, to resolve a set reference, and to
// record: one entry, 32 threads at once (a fleet's stations whose transfers end together), and
// 32 entries in one call. Last the real `nuvctl log` on that logbook, start to end, its output
// thrown away. Then the same questions on both engines, the file and a PostgreSQL server
// (LogbookEngines.cpp).
#include "Logbook.h"
#include "LogbookEngines.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr int Stations = 32;

QString stationName(int i)
{
    return QStringLiteral("station%1").arg(i, 2, 10, QLatin1Char('0'));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Entries as a nightly backup and some work leave them: mostly reads, a write now and then
// that changes a field or two, a clock set, a failure.
QList<LogEntry> history(int count, qint64 startMs)
{
    QList<LogEntry> entries;
    entries.reserve(count);
    std::vector<ParameterSet> held(Stations);
    for (int s = 0; s < Stations; ++s)
        held[std::size_t(s)].fill(std::uint8_t(s));
    for (int i = 0; i < count; ++i) {
        const int s = i % Stations;
        ParameterSet& set = held[std::size_t(s)];
        LogEntry entry;
        entry.timeMs = startMs + qint64(i) * 60000;
        entry.host = QStringLiteral("observatory-pc");
        entry.user = QStringLiteral("operator");
        entry.frontEnd = LogFrontEnd::Nuvctl;
        entry.station = stationName(s);
        entry.port = QStringLiteral("rfc2217://10.2.0.%1:4001").arg(s);
        entry.outcome = LogOutcome::Ok;
        switch (i / Stations % 10) {
        case 3:
            set[std::size_t(20 + i % 18)] ^= 1; // a K limit changed
            entry.operation = LogOperation::Write;
            entry.message = QStringLiteral("Parameter write successful...");
            entry.set = set;
            break;
        case 6:
            entry.operation = LogOperation::Clock;
            entry.message = QStringLiteral("Date and time set to 2026-03-01 02:10:00 UTC");
            break;
        case 8:
            entry.operation = LogOperation::Read;
            entry.outcome = LogOutcome::NoAnswer;
            entry.message = QStringLiteral("NUV does not respond!");
            break;
        default:
            entry.operation = LogOperation::Read;
            entry.message = QStringLiteral("Parameter read successful...");
            entry.set = set;
        }
        entries.append(entry);
    }
    return entries;
}

// One line per entry, as `nuvctl log` prints them.
void printLine(const Logbook::Record& record, QTextStream& out)
{
    const LogEntry& e = record.entry;
    out << e.timeText() << '\t' << e.subject() << '\t' << e.operation << '\t' << e.outcome << '\t'
        << e.frontEnd << '\t' << e.user << '@' << e.host;
    if (record.changed)
        out << '\t'
            << (record.changed->isEmpty() ? QStringLiteral("same")
                                          : record.changed->join(QStringLiteral(", ")));
    out << '\n';
}

template <typename Work> double millisecondsOf(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double cpuMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs work five times and prints the median wall and CPU time: on a machine shared with other
// work the CPU time says more than the wall time.
template <typename Work> void measure(const char* what, Work&& work)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    qsizetype lines = 0;
    for (int run = 0; run < 5; ++run) {
        const double cpu = cpuMilliseconds();
        walls.push_back(millisecondsOf([&] { lines = work(); }));
        cpus.push_back(cpuMilliseconds() - cpu);
    }
    std::printf("%-34s %7lld entries  wall %7.1f ms  cpu %7.1f ms  (medians of 5)\n", what,
                static_cast<long long>(lines), median(walls), median(cpus));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(Stations, QByteArray(argv[1]).toInt()) : 100000;
    QTemporaryDir scratch;
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path());
    const Logbook logbook(dir.filePath(QStringLiteral("NUV_Ini/logbook.sqlite")));
    if (QFile::exists(logbook.path()))
        qFatal("%s is there already", qPrintable(logbook.path()));
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch() - qint64(count) * 60000;

    const QList<LogEntry> entries = history(count, startMs);
    const double fill = millisecondsOf([&] {
        for (qsizetype i = 0; i < entries.size(); i += 5000)
            if (logbook.record(entries.mid(i, 5000)).failed())
                qFatal("could not fill the logbook");
    });
    std::printf("filled %d entries of %d stations in %.0f ms; file %.1f MB\n", count, Stations,
                fill, double(QFile(logbook.path()).size()) / 1e6);

    QFile null(QStringLiteral("/dev/null"));
    if (!null.open(QIODevice::WriteOnly))
        return 1;
    QTextStream out(&null);
    // As `nuvctl log` lists them: one entry at a time, printed as it comes.
    const auto printed = [&](const Logbook::Filter& filter) {
        qsizetype lines = 0;
        logbook.visit(filter, [&](Logbook::Record&& record) {
            printLine(record, out);
            ++lines;
        });
        out.flush();
        return lines;
    };
    measure("log, all entries", [&] { return printed({}); });
    measure("log station07", [&] { return printed({{stationName(7)}, std::nullopt}); });
    measure("log --since yesterday", [&] {
        return printed({{}, QDateTime::currentMSecsSinceEpoch() - 86400000});
    });
    measure("visit(), nothing printed", [&] {
        qsizetype n = 0;
        logbook.visit({}, [&](Logbook::Record&&) { ++n; });
        return n;
    });
    measure("entries(), all into one list", [&] { return logbook.entries().records.size(); });

    std::vector<double> resolves;
    for (int run = 0; run < 20; ++run)
        resolves.push_back(
            millisecondsOf([&] { logbook.resolve(QStringLiteral("station07@-5")); }));
    std::printf("resolve station07@-5               %8.2f ms  (median of 20)\n", median(resolves));

    // What recording adds to a transfer and to a fleet of 32 (bench/fleet_bench: 2.15 s).
    constexpr double FleetMs = 2150.0;
    const auto stamped = [&](int s) {
        LogEntry entry = entries[s];
        entry.timeMs = 0;
        return entry;
    };
    // One entry at a time, each on its own connection, as a transfer records it.
    std::vector<double> singles;
    for (int run = 0; run < 100; ++run)
        singles.push_back(millisecondsOf([&] {
            if (logbook.record(stamped(0)).failed())
                qFatal("could not record");
        }));
    std::printf("record one entry                   %8.2f ms  (median of 100; max %.2f)\n",
                median(singles), *std::max_element(singles.begin(), singles.end()));

    // A fleet's stations ending together: 32 threads record one entry each at once. The fleet
    // waits for the last of them.
    std::vector<double> slowest;
    for (int run = 0; run < 10; ++run) {
        std::vector<double> each(Stations);
        std::vector<std::thread> threads;
        for (int s = 0; s < Stations; ++s)
            threads.emplace_back([&, s] {
                const LogEntry entry = stamped(s);
                each[std::size_t(s)] = millisecondsOf([&] {
                    if (logbook.record(entry).failed())
                        qFatal("could not record");
                });
            });
        for (std::thread& thread : threads)
            thread.join();
        slowest.push_back(*std::max_element(each.begin(), each.end()));
    }
    std::printf("record 32, one per thread at once  %8.2f ms  (median of 10, the slowest thread) "
                "= %.2f %% of a fleet read\n",
                median(slowest), median(slowest) / FleetMs * 100.0);

    // The same 32 entries in one call once the fleet has ended.
    QList<LogEntry> results;
    for (int s = 0; s < Stations; ++s)
        results << stamped(s);
    std::vector<double> batches;
    for (int run = 0; run < 10; ++run)
        batches.push_back(millisecondsOf([&] {
            if (logbook.record(results).failed())
                qFatal("could not record");
        }));
    std::printf("record 32 in one call              %8.2f ms  (median of 10) = %.2f %% of a fleet "
                "read\n",
                median(batches), median(batches) / FleetMs * 100.0);

    // The program itself: start, list every entry, end.
    const auto nuvctlLog = [&](const QStringList& arguments) {
        std::vector<double> walls;
        for (int run = 0; run < 5; ++run) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
            process.setProcessEnvironment(env);
            process.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer timer;
            timer.start();
            process.start(QStringLiteral(NUVCTL_PATH), arguments);
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                qFatal("nuvctl log failed: %s", process.readAllStandardError().constData());
            walls.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("%-34s %8.1f ms  (median of 5; %.1f to %.1f)\n",
                    qPrintable(arguments.join(u' ').prepend(QStringLiteral("nuvctl "))),
                    median(walls), *std::min_element(walls.begin(), walls.end()),
                    *std::max_element(walls.begin(), walls.end()));
    };
    nuvctlLog({QStringLiteral("log")});
    nuvctlLog({QStringLiteral("log"), stationName(7)});
    nuvctlLog({QStringLiteral("--version")});
    logbookEngineFigures(argc > 3 ? QByteArray(argv[3]).toInt() : 1000000);
    return 0;
}
