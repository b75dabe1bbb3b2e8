// The logbook on both engines, the file and a PostgreSQL server started for the run (as the
// tests start theirs): what recording adds to a fleet read of 32 stations, how soon `nuvctl
// log` prints its first line from a long logbook, and how long the spool takes to send 10,000
// entries that waited while the logbook could not take them.
#include "LogbookEngines.h"

#include "Logbook.h"
#include "LogbookSpool.h"
#include "PgServer.h"
#include "SimulatedNuv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One `nuvctl read --all` of 32 stations with the logbook at where (empty: none can be kept);
// its wall time in seconds, negative when it failed.
double fleetRead(const QString& where, const QProcessEnvironment& base)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimulatedNuv>> devices;
    QByteArray book;
    for (int i = 0; i < 32; ++i) {
        devices.push_back(std::make_unique<SimulatedNuv>());
        book += QStringLiteral("[s%1]\nport=%2\n").arg(i).arg(devices.back()->portName()).toUtf8();
    }
    QDir().mkpath(dir.filePath("config/NUV_Ini"));
    QFile file(dir.filePath("config/NUV_Ini/stations.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(book) != book.size())
        return -1;
    file.close();
    // Without a logbook: a file where its folder (and the spool's) would go.
    QFile blocker(dir.filePath("blocked"));
    if (!blocker.open(QIODevice::WriteOnly))
        return -1;
    blocker.close();
    QProcess process;
    QProcessEnvironment env = base;
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath(where.isEmpty() ? "blocked" : "data"));
    process.setProcessEnvironment(env);
    const QString logbook =
        where.isEmpty() ? dir.filePath("blocked/NUV_Ini/logbook.sqlite") : where;
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(NUVCTL_PATH),
                  {"read", "--all", "-o", dir.filePath("out"), "--logbook", logbook});
    if (!process.waitForFinished(120000) || process.exitCode() != 0 ||
        (!where.isEmpty() && process.readAllStandardError().contains("logbook"))) {
        std::fprintf(stderr, "nuvctl read failed: %s\n", process.readAll().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

QList<LogEntry> entriesOf(int count, int first)
{
    QList<LogEntry> entries;
    ParameterSet set;
    set.fill(7);
    for (int i = first; i < first + count; ++i) {
        LogEntry e;
        e.timeMs = 1'700'000'000'000 + qint64(i) * 60000;
        e.host = QStringLiteral("observatory-pc");
        e.user = QStringLiteral("operator");
        e.frontEnd = LogFrontEnd::Nuvctl;
        e.operation = i % 10 == 3 ? LogOperation::Write : LogOperation::Read;
        e.station = QStringLiteral("station%1").arg(i % 32, 2, 10, QLatin1Char('0'));
        e.port = QStringLiteral("rfc2217://10.2.0.%1:4001").arg(i % 32);
        e.portIdentity = QStringLiteral("tcp://10.2.0.%1:4001").arg(i % 32);
        e.outcome = LogOutcome::Ok;
        e.message = QStringLiteral("Parameter read successful...");
        set[20 + std::size_t(i % 18)] ^= std::uint8_t(i % 10 == 3);
        e.set = set;
        entries << e;
    }
    return entries;
}

// Fills the logbook with count entries, in batches from a few threads (a file takes one
// writer at a time; a server many).
double fill(const Logbook& logbook, int count, int threads)
{
    QElapsedTimer timer;
    timer.start();
    constexpr int Batch = 5000;
    std::atomic_int next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int first = next.fetch_add(Batch); first < count; first = next.fetch_add(Batch))
                if (logbook.record(entriesOf(std::min(Batch, count - first), first)).failed())
                    qFatal("could not fill the logbook");
        });
    for (std::thread& worker : workers)
        worker.join();
    return double(timer.nsecsElapsed()) / 1e6;
}

// `nuvctl log` on the logbook: from start to its first line, and to its end, in ms.
std::pair<double, double> nuvctlLog(const QString& where, const QProcessEnvironment& env)
{
    std::vector<double> firsts;
    std::vector<double> ends;
    for (int run = 0; run < 5; ++run) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral(NUVCTL_PATH), {"log", "--logbook", where});
        double first = -1;
        qint64 bytes = 0;
        while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
            process.waitForReadyRead(100);
            const QByteArray chunk = process.readAllStandardOutput();
            if (!chunk.isEmpty() && first < 0 && chunk.contains('\n'))
                first = double(timer.nsecsElapsed()) / 1e6;
            bytes += chunk.size();
            if (process.state() == QProcess::NotRunning && process.bytesAvailable() == 0)
                break;
        }
        process.waitForFinished(-1);
        if (process.exitCode() != 0 || first < 0)
            qFatal("nuvctl log failed: %s", process.readAllStandardError().constData());
        firsts.push_back(first);
        ends.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return {medianOf(firsts), medianOf(ends)};
}

void figures(const char* engine, const QString& where, int logEntries,
             const QProcessEnvironment& env)
{
    std::printf("\n%s logbook\n", engine);
    // Recording's share of a fleet read, the runs taking turns so a busy machine weighs on
    // both alike.
    std::vector<double> with;
    std::vector<double> without;
    for (int run = 0; run < 5; ++run) {
        for (const bool logbook : {true, false}) {
            const double wall = fleetRead(logbook ? where : QString(), env);
            if (wall < 0)
                return;
            (logbook ? with : without).push_back(wall);
        }
    }
    const double withWall = medianOf(with);
    const double withoutWall = medianOf(without);
    std::printf("  fleet read of 32 stations: %.3f s with the logbook, %.3f s without: "
                "recording adds %.2f %% (goal <= 2 %%; medians of 5)\n",
                withWall, withoutWall, (withWall - withoutWall) / withoutWall * 100.0);

    // A long logbook.
    const Logbook logbook(where);
    const bool server = logbook.location().isServer();
    const double filled = fill(logbook, logEntries, server ? 8 : 1);
    std::printf("  filled %d entries in %.1f s\n", logEntries, filled / 1000.0);
    const auto [first, end] = nuvctlLog(where, env);
    std::printf("  nuvctl log of %d entries: first line after %.1f ms (goal <= 100 ms), all "
                "after %.1f s (medians of 5)\n",
                logEntries, first, end / 1000.0);

    // 10,000 entries waiting on this PC, sent by the next program that reaches the logbook.
    const LogbookSpool spool = logbook.spool();
    const QList<LogEntry> waiting = entriesOf(10000, logEntries);
    if (!spool.keep(waiting))
        qFatal("could not keep the entries");
    QElapsedTimer timer;
    timer.start();
    const Logbook::Status sent = logbook.recordKept();
    const double replayMs = double(timer.nsecsElapsed()) / 1e6;
    if (sent.kind != Logbook::Status::Kind::Done || spool.waiting() != 0)
        qFatal("the spool was not sent: %s", qPrintable(sent.message));
    std::printf("  spool replay of 10000 waiting entries: %.2f s (goal < 10 s)\n",
                replayMs / 1000.0);
}

} // namespace

void logbookEngineFigures(int logEntries)
{
    QTemporaryDir scratch;
    // What the programs keep (the spool among it) stays in the scratch folder.
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    PgServer server;
    if (!server.problem().isEmpty()) {
        std::printf("\nno PostgreSQL server for the figures: %s\n", qPrintable(server.problem()));
        return;
    }
    qputenv("PGPASSWORD", server.password().toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")));
    env.insert("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")));
    figures("SQLite (a file)", scratch.filePath(QStringLiteral("engines.sqlite")), logEntries, env);
    if (!server.createDatabase(QStringLiteral("bench")))
        qFatal("no database");
    figures("PostgreSQL (a server on this machine)", server.uri(QStringLiteral("bench")),
            logEntries, env);
}
