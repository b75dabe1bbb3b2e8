#include "FleetCommands.h"

#include "ConsoleUi.h"
#include "ExitStatus.h"
#include "ParameterFile.h"
#include "ResourceTexts.h"
#include "RunningFlag.h"
#include "SleepPacer.h"

#include <QDir>
#include <QJsonDocument>
#include <QTextStream>

FleetCommands::FleetCommands(QTextStream& out, QTextStream& err, bool json)
    : m_out(out), m_err(err), m_json(json)
{
}

void FleetCommands::setStopFlags(const std::atomic_bool* stop, std::atomic_bool* transferRunning)
{
    m_stop = stop;
    m_transferRunning = transferRunning;
}

int FleetCommands::read(const QList<Fleet::Target>& targets, const QString& dir)
{
    if (!QDir().mkpath(dir)) {
        m_err << Resource::SaveFailed << " (" << dir << ")\n" << Qt::flush;
        return ExitStatus::UsageError;
    }
    const QList<Fleet::Result> results = [&] {
        const RunningFlag running(m_transferRunning);
        return Fleet::run(targets, [&](const Fleet::Target& target, Fleet::Result& result) {
            ParameterSet set{};
            ConsoleUi ui(nullptr, m_stop);
            SleepPacer pacer; // each station keeps its own byte marks
            const TransferResult end =
                StationJob::transfer(target.port, set, ui, pacer, TransferResult::Operation::Read);
            result.status = ExitStatus::of(end);
            result.text = end.text();
            if (!end.succeeded())
                return;
            const QString path = QDir(dir).filePath(target.name + QStringLiteral(".NUI"));
            if (ParameterFile::save(path, set) != qint64(set.size())) {
                result.status = ExitStatus::UsageError;
                result.text = QStringLiteral("%1 (%2)").arg(Resource::SaveFailed.toString(), path);
            }
        });
    }();
    return report(results);
}

int FleetCommands::write(const QList<Fleet::Target>& targets, const ParameterSet& set)
{
    const QList<Fleet::Result> results = [&] {
        const RunningFlag running(m_transferRunning);
        return Fleet::run(targets, [&](const Fleet::Target& target, Fleet::Result& result) {
            ParameterSet copy = set; // each link sends from a set of its own
            ConsoleUi ui(nullptr, m_stop);
            SleepPacer pacer;
            const TransferResult end = StationJob::transfer(target.port, copy, ui, pacer,
                                                            TransferResult::Operation::Write);
            result.status = ExitStatus::of(end);
            result.text = end.text();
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
        const RunningFlag running(m_transferRunning);
        return Fleet::run(targets, [&](const Fleet::Target& target, Fleet::Result& result) {
            SleepPacer pacer;
            const StationJob::Outcome outcome =
                StationJob::clock(target.port, pacer, mode, at, m_stop, seam);
            result.status = outcome.status;
            result.text = outcome.text;
        });
    }();
    const int status = report(results);
    if (m_stop && m_stop->load()) {
        m_err << StationJob::clockStoppedText() << '\n' << Qt::flush;
        return ExitStatus::Stopped;
    }
    return status;
}

int FleetCommands::report(const QList<Fleet::Result>& results)
{
    if (m_json)
        m_out << QJsonDocument(Fleet::json(results)).toJson(QJsonDocument::Indented);
    else
        m_out << Fleet::lines(results);
    m_out << Qt::flush;
    return Fleet::exitStatus(results);
}
