#include "FleetCommands.h"

#include "BatchedRecorder.h"

#include "StationClaim.h"

#include "ConsoleUi.h"
#include "DriftCheck.h"
#include "ExitStatus.h"
#include "ParameterFile.h"
#include "Recorder.h"
#include "ResourceTexts.h"
#include "RunningFlag.h"
#include "ShownName.h"
#include "SleepPacer.h"
#include "TransferRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QTextStream>
#include <algorithm>
#include <cerrno>

QString FleetCommands::saveFailedText(const QString& path, const QString& reason)
{
    // The path and the reason are filled in by one call, so a percent sign with a digit in the
    // path is not taken for a marker.
    const QString shown = ShownName::of(path);
    if (reason.isEmpty())
        return QStringLiteral("%1 (%2)").arg(Resource::SaveFailed.toString(), shown);
    return QStringLiteral("%1 (%2: %3)").arg(Resource::SaveFailed.toString(), shown, reason);
}

FleetCommands::FleetCommands(QTextStream& out, QTextStream& err, bool json,
                             const Recorder& recorder)
    : m_out(out), m_err(err), m_json(json), m_recorder(recorder),
      m_batched(recorder.logbook().location().isServer()
                    ? std::make_shared<BatchedRecorder>(recorder)
                    : nullptr)
{
}

namespace {

// The fleet's hold on its stations in the team's logbook, taken at once before any station
// begins (one connection for all), and given up when the fleet has ended.
class FleetClaim
{
public:
    FleetClaim(const Logbook& logbook, const QList<Fleet::Target>& targets)
        : m_claim(logbook, targetsOf(targets))
    {
        for (qsizetype i = 0; i < targets.size(); ++i)
            m_index.insert(targets[i].name, i);
    }
    // The result of a transfer to target that another PC's holds its station, before
    // anything is sent; else transfer's.
    template <typename Transfer>
    TransferResult run(const Fleet::Target& target, TransferResult::Operation operation,
                       Transfer&& transfer) const
    {
        if (const std::optional<TransferResult> refused = this->refused(target, operation))
            return *refused;
        return transfer();
    }
    std::optional<TransferResult> refused(const Fleet::Target& target,
                                          TransferResult::Operation operation) const
    {
        return m_claim.refused(operation, m_index.value(target.name));
    }

private:
    static QList<StationClaim::Target> targetsOf(const QList<Fleet::Target>& targets)
    {
        QList<StationClaim::Target> list;
        for (const Fleet::Target& target : targets)
            list.append({target.station, target.port});
        return list;
    }

    StationClaim m_claim;
    QHash<QString, qsizetype> m_index;
};

} // namespace

void FleetCommands::setStopFlags(const std::atomic_bool* stop, std::atomic_bool* transferRunning)
{
    // Only the pointers are kept, so both flags must outlive the commands.
    m_stop = stop;
    m_transferRunning = transferRunning;
}

QList<Fleet::Result> FleetCommands::readAll(const QList<Fleet::Target>& targets, const QString& dir,
                                            QHash<QString, ParameterSet>* sets)
{
    QMutex setsLock;
    const FleetClaim claim(m_recorder.logbook(), targets);
    const RunningFlag running(m_transferRunning);
    return Fleet::run(targets, [&](const Fleet::Target& target, Fleet::Result& result) {
        ParameterSet set{};
        ConsoleUi ui(nullptr, m_stop);
        SleepPacer pacer; // each station keeps its own byte marks
        const TransferResult end = claim.run(target, TransferResult::Operation::Read, [&] {
            return StationJob::transfer(target.port, set, ui, pacer,
                                        TransferResult::Operation::Read);
        });
        result.status = ExitStatus::of(end);
        result.text = Fleet::text(end, target);
        result.entry =
            TransferRecord::entry(LogFrontEnd::Nuvctl, end, target.station, target.port, set);
        if (!end.succeeded()) {
            record(result);
            return;
        }
        if (sets) {
            const QMutexLocker guard(&setsLock);
            sets->insert(target.name, set);
        }
        if (!dir.isEmpty()) {
            const QString path = QDir(dir).filePath(target.name + QStringLiteral(".NUI"));
            QString problem;
            if (ParameterFile::save(path, set, &problem) != qint64(set.size())) {
                result.status = ExitStatus::UsageError;
                result.text = saveFailedText(path, problem);
            } else {
                result.entry.file = path;
            }
        }
        record(result);
    });
}

int FleetCommands::read(const QList<Fleet::Target>& targets, const QString& dir)
{
    if (!dir.isEmpty() && !QDir().mkpath(dir)) {
        const int error = errno; // what mkdir said
        const QFileInfo there(dir);
        m_err << saveFailedText(dir, there.exists() && !there.isDir() ? tr("not a folder")
                                                                      : qt_error_string(error))
              << '\n'
              << Qt::flush;
        return ExitStatus::UsageError;
    }
    const QList<Fleet::Result> results = readAll(targets, dir, nullptr);
    const bool recorded = std::all_of(results.begin(), results.end(),
                                      [](const Fleet::Result& r) { return r.recorded; });
    const int status = report(results);
    // Without a folder the logbook was the backup: a backup that was not kept failed.
    if (dir.isEmpty() && !recorded && status != ExitStatus::Stopped)
        return std::max(status, int(ExitStatus::UsageError));
    return status;
}

int FleetCommands::write(const QList<Fleet::Target>& targets, const QHash<QString, Outgoing>& sets)
{
    const QList<Fleet::Result> results = [&] {
        const FleetClaim claim(m_recorder.logbook(), targets);
        const RunningFlag running(m_transferRunning);
        return Fleet::run(targets, [&](const Fleet::Target& target, Fleet::Result& result) {
            const Outgoing& outgoing = sets[target.name];
            ParameterSet copy = outgoing.set; // each link sends from a set of its own
            ConsoleUi ui(nullptr, m_stop);
            SleepPacer pacer;
            const TransferResult end = claim.run(target, TransferResult::Operation::Write, [&] {
                return StationJob::transfer(target.port, copy, ui, pacer,
                                            TransferResult::Operation::Write);
            });
            result.status = ExitStatus::of(end);
            result.text = Fleet::text(end, target);
            result.entry =
                TransferRecord::entry(LogFrontEnd::Nuvctl, end, target.station, target.port, copy);
            result.entry.file = outgoing.source;
            record(result);
        });
    }();
    return report(results);
}

int FleetCommands::clock(const QList<Fleet::Target>& targets, StationJob::ClockMode mode,
                         const QDateTime& at, const std::function<void(ClockSetter&)>& seam)
{
    // Ctrl+C: a station whose date frame has begun gets its time frame too, the others
    // nothing; each line says which.
    const QList<Fleet::Result> results = [&] {
        const FleetClaim claim(m_recorder.logbook(), targets);
        const RunningFlag running(m_transferRunning);
        return Fleet::run(targets, [&](const Fleet::Target& target, Fleet::Result& result) {
            SleepPacer pacer;
            const std::optional<TransferResult> refused =
                claim.refused(target, TransferResult::Operation::Clock);
            const StationJob::Outcome outcome =
                refused ? StationJob::Outcome{ExitStatus::of(*refused),
                                              refused->text(),
                                              {},
                                              std::nullopt,
                                              *refused}
                        : StationJob::clock(target.port, pacer, mode, at, m_stop, seam);
            result.status = outcome.status;
            result.text = outcome.result.heldHereAs.isEmpty() ? outcome.text
                                                              : Fleet::text(outcome.result, target);
            result.entry =
                TransferRecord::entry(LogFrontEnd::Nuvctl, outcome.result, target.station,
                                      target.port, std::nullopt, outcome.text, outcome.said);
            record(result);
        });
    }();
    const int status = report(results);
    if (m_stop && m_stop->load()) {
        m_err << StationJob::clockStoppedText() << '\n' << Qt::flush;
        return ExitStatus::Stopped;
    }
    return status;
}

int FleetCommands::check(const QList<Fleet::Target>& targets,
                         const QHash<QString, Reference>& references)
{
    // Stations without a reference are not woken: there is nothing to compare with.
    QList<Fleet::Target> compared;
    for (const Fleet::Target& target : targets)
        if (references.value(target.name).set)
            compared << target;
    QHash<QString, ParameterSet> sets;
    const QList<Fleet::Result> read = readAll(compared, {}, &sets);

    DriftCheck drift;
    qsizetype next = 0;
    for (const Fleet::Target& target : targets) {
        const Reference reference = references.value(target.name);
        if (!reference.set) {
            drift.add(DriftCheck::neverWritten(target.name, target.port, reference.note));
            continue;
        }
        const Fleet::Result& result = read[next++];
        if (result.status != ExitStatus::Ok)
            drift.add(DriftCheck::unreachable(target.name, target.port, result.text,
                                              result.status == ExitStatus::Stopped));
        else
            drift.add(DriftCheck::compared(target.name, target.port, *reference.set,
                                           sets.value(target.name), reference.putBack));
    }
    if (m_json)
        m_out << QJsonDocument(drift.json()).toJson(QJsonDocument::Indented);
    else
        m_out << drift.text();
    m_out << Qt::flush;
    return drift.exitStatus();
}

void FleetCommands::record(Fleet::Result& result) const
{
    // Each in a transaction of its own: the threads take turns for the write (Logbook), and
    // an entry made is an entry kept, whatever happens to the others.
    if (result.entry.operation.isEmpty())
        return;
    // A server's entries of stations that end together share one connection.
    result.recorded =
        m_batched ? m_batched->record(result.entry) : m_recorder.record({result.entry});
}

int FleetCommands::report(const QList<Fleet::Result>& results)
{
    if (m_json)
        m_out << QJsonDocument(Fleet::json(results)).toJson(QJsonDocument::Indented);
    else
        m_out << Fleet::lines(results);
    m_out << Qt::flush;
    // Statuses 0, 2 and 1 give 2, while a single 130 outranks them all.
    return Fleet::exitStatus(results);
}
