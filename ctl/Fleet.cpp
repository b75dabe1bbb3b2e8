#include "Fleet.h"

#include "DeviceLock.h"
#include "ExitStatus.h"
#include "PortName.h"
#include "ShownName.h"
#include "StationBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <vector>

namespace {

// How long a host name may take to resolve when two network ports may be one.
constexpr int LookupTimeoutMs = 3000;

QString shownName(const Fleet::Target& target)
{
    return target.station.isEmpty() ? ShownName::of(target.port)
                                    : QStringLiteral("%1 (%2)").arg(ShownName::of(target.station),
                                                                    ShownName::of(target.port));
}

// The first two targets that are one device, as the problem to report; empty when none are.
QString namedTwice(const QList<Fleet::Target>& targets)
{
    QList<QStringList> locks;
    for (const Fleet::Target& target : targets) {
        const PortName name(target.port);
        bool sharedTcpPort = false;
        for (const Fleet::Target& other : targets) {
            const PortName second(other.port);
            sharedTcpPort =
                sharedTcpPort || (&other != &target && name.isNetwork() && second.isNetwork() &&
                                  second.tcpPort() == name.tcpPort());
        }
        // A host name is looked up only when another network port has its TCP port.
        locks << DeviceLock::lockFileNamesOf(target.port, sharedTcpPort, LookupTimeoutMs);
    }
    for (qsizetype i = 0; i < targets.size(); ++i)
        for (qsizetype j = i + 1; j < targets.size(); ++j)
            for (const QString& lock : std::as_const(locks[j]))
                if (locks[i].contains(lock))
                    return Fleet::namedTwiceText(shownName(targets[i]), shownName(targets[j]));
    return {};
}

// A port's socket notifier registers two meta types with Qt the first time one is made, under
// a lock of Qt's. Stations opening their first ports at once contend for it, and its
// contended path (a waiting part from Qt's free list, published with Qt's own atomics) is
// one the thread checker cannot follow: Qt is not built with it, and those functions of
// Qt's carry no names a suppression could match. Registered once here, before the stations
// start, they are never registered on a station's thread.
void registerPortTypes()
{
    qRegisterMetaType<QSocketDescriptor>();
    qRegisterMetaType<QSocketNotifier::Type>();
}

} // namespace

QString Fleet::namedTwiceText(const QString& first, const QString& second)
{
    return QCoreApplication::translate("Fleet", "one device is named twice in this command: %1 "
                                                "and %2")
        .arg(first, second);
}

QString Fleet::text(const TransferResult& end, const Target& target)
{
    // Held by another thread of this command: the names were found one only at the open.
    if (!end.heldHereAs.isEmpty())
        return namedTwiceText(ShownName::of(end.heldHereAs), ShownName::of(target.port));
    return end.text();
}

QList<Fleet::Target> Fleet::targets(const QStringList& ports, bool all, const StationBook& book,
                                    QString& problem)
{
    QList<Target> list;
    for (const QString& value : ports) {
        const StationBook::Resolution target = book.resolve(value);
        if (target.kind == StationBook::Resolution::Kind::Unknown) {
            problem = target.problem;
            return {};
        }
        list << Target{target.name, target.port,
                       target.kind == StationBook::Resolution::Kind::Station ? target.name
                                                                             : QString()};
    }
    if (all)
        for (const Station& station : book.stations())
            list << Target{station.name, station.port, station.name};

    QSet<QString> seen;
    QList<Target> unique;
    for (const Target& target : std::as_const(list)) {
        if (seen.contains(target.name)) {
            // --all with a station also named by -p: once is enough.
            bool samePort = false;
            for (const Target& t : std::as_const(unique))
                samePort = samePort || (t.name == target.name && t.port == target.port);
            if (samePort)
                continue;
            problem = QCoreApplication::translate("Fleet", "two targets would both be called '%1'")
                          .arg(target.name);
            return {};
        }
        seen.insert(target.name);
        unique << target;
    }
    // Two names of one device, a station and its port, or two stations on one port: the
    // second would find the port held by the first. Refused before anything is sent.
    problem = namedTwice(unique);
    if (!problem.isEmpty())
        return {};
    return unique;
}

void Fleet::raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int Fleet::poolSize(qsizetype stations)
{
    // What the process may still open, less a reserve for the logbook, the translations and
    // the standard streams; each station at work holds DescriptorsPerStation at most.
    rlimit limit{};
    qint64 allowed = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        allowed = qint64(limit.rlim_cur);
    else if (limit.rlim_cur == RLIM_INFINITY)
        allowed = 1 << 20;
    const qint64 open = std::max<qint64>(
        3, QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    const qint64 free = allowed - open - ReservedDescriptors;
    const qint64 size = std::clamp<qint64>(free / DescriptorsPerStation, 1, MaxPool);
    return int(std::min<qint64>(size, std::max<qsizetype>(stations, 1)));
}

QList<Fleet::Result> Fleet::run(const QList<Target>& targets, const Job& job)
{
    QList<Result> results(targets.size());
    // Qt's threads: the serial port needs them. A pool of them, sized by the descriptors the
    // process may open (each thread's event dispatcher needs one of its own, and GLib ends
    // the process when it gets none), takes the stations in turn. Each writes only its own
    // stations' results; when no station is left it counts itself ended under the lock, its
    // last touch of anything here, and that hands its results back. Waiting on our own
    // condition rather than inside QThread::wait() also lets the thread checker see the
    // hand-over, and lets it deliver Ctrl+C to this thread at once.
    std::mutex lock;
    std::condition_variable finished;
    std::size_t ended = 0;
    std::atomic<qsizetype> next{0};
    // The threads write through this; the list itself is never touched by them.
    Result* const stationResults = results.data();
    const auto runOne = [&](qsizetype i) {
        const Target& target = targets[i];
        Result& result = stationResults[i];
        QElapsedTimer timer;
        timer.start();
        result.name = target.name;
        result.port = target.port;
        job(target, result);
        result.seconds = double(timer.nsecsElapsed()) / 1e9;
    };
    const auto work = [&] {
        for (qsizetype i = next++; i < targets.size(); i = next++)
            runOne(i);
        const std::lock_guard guard(lock);
        ++ended;
        finished.notify_one();
    };
    registerPortTypes();
    const int size = poolSize(targets.size());
    std::vector<std::unique_ptr<QThread>> threads;
    threads.reserve(std::size_t(size));
    for (int i = 0; i < size; ++i) {
        auto thread = std::unique_ptr<QThread>(QThread::create(work));
        thread->start();
        // A thread the system would not give: the others take its stations.
        if (!thread->isRunning() && !thread->isFinished())
            break;
        threads.push_back(std::move(thread));
    }
    if (threads.empty()) {
        work(); // not even one: the stations run here, one after the other
    } else {
        std::unique_lock wait(lock);
        finished.wait(wait, [&] { return ended == threads.size(); });
    }
    for (const auto& thread : threads)
        thread->wait();
    return results;
}

QString Fleet::lines(const QList<Result>& results)
{
    QString text;
    for (const Result& r : results) {
        QString result = r.text;
        result.replace(u'\n', QStringLiteral(" "));
        text += QStringLiteral("%1\t%2\t%3 s\n")
                    .arg(ShownName::of(r.name), result)
                    .arg(r.seconds, 0, 'f', 1);
    }
    return text;
}

QJsonArray Fleet::json(const QList<Result>& results)
{
    QJsonArray array;
    for (const Result& r : results)
        array.append(QJsonObject{{QStringLiteral("station"), r.name},
                                 {QStringLiteral("port"), r.port},
                                 {QStringLiteral("ok"), r.status == 0},
                                 {QStringLiteral("status"), r.status},
                                 {QStringLiteral("result"), r.text},
                                 {QStringLiteral("seconds"), r.seconds}});
    return array;
}

int Fleet::exitStatus(const QList<Result>& results)
{
    int worst = 0;
    for (const Result& r : results) {
        if (r.status == ExitStatus::Stopped)
            return ExitStatus::Stopped;
        worst = std::max(worst, r.status);
    }
    return worst;
}
