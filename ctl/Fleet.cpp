#include "Fleet.h"

#include "ExitStatus.h"
#include "StationBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSet>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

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
    return unique;
}

QList<Fleet::Result> Fleet::run(const QList<Target>& targets, const Job& job)
{
    QList<Result> results(targets.size());
    // Qt's threads: the serial port needs them. Each writes only its own result and then
    // counts itself done under the lock, which hands the result back. Waiting on our own
    // condition rather than inside QThread::wait() also lets the thread checker see the
    // hand-over, and lets it deliver Ctrl+C to this thread at once.
    std::mutex lock;
    std::condition_variable finished;
    qsizetype done = 0;
    std::vector<std::unique_ptr<QThread>> threads;
    threads.reserve(std::size_t(targets.size()));
    for (qsizetype i = 0; i < targets.size(); ++i) {
        threads.emplace_back(QThread::create([&, &target = targets[i], &result = results[i]] {
            QElapsedTimer timer;
            timer.start();
            result.name = target.name;
            result.port = target.port;
            job(target, result);
            result.seconds = double(timer.nsecsElapsed()) / 1e9;
            const std::lock_guard guard(lock);
            ++done;
            finished.notify_one();
        }));
        threads.back()->start();
    }
    {
        std::unique_lock wait(lock);
        finished.wait(wait, [&] { return done == targets.size(); });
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
        text += QStringLiteral("%1\t%2\t%3 s\n").arg(r.name, result).arg(r.seconds, 0, 'f', 1);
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
