#include "FleetCommands.h"

#include "ConsoleUi.h"
#include "ParameterFile.h"
#include "ResourceTexts.h"
#include "SleepPacer.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QTextStream>

namespace {

class RunningFlag
{
public:
    explicit RunningFlag(std::atomic_bool* flag) : m_flag(flag)
    {
        if (m_flag)
            *m_flag = true;
    }
    ~RunningFlag()
    {
        if (m_flag)
            *m_flag = false;
    }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    std::atomic_bool* m_flag;
};

} // namespace

FleetCommands::FleetCommands(QTextStream& out, QTextStream& err, PacerFactory pacers, bool json)
    : m_out(out), m_err(err), m_pacers(std::move(pacers)), m_json(json)
{
    if (!m_pacers)
        m_pacers = [] { return std::make_unique<SleepPacer>(); };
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
        return 2;
    }
    const QList<Fleet::Result> results = [&] {
        RunningFlag running(m_transferRunning);
        return Fleet::run(targets, [&](const Fleet::Target& target, Fleet::Result& result) {
            ParameterSet set{};
            ConsoleUi ui(nullptr, m_stop);
            const std::unique_ptr<Pacer> pacer = m_pacers();
            const StationJob::Outcome outcome = StationJob::transfer(
                target.port, set, ui, *pacer, &DeviceTransfers::readParameters,
                TransferMessage::ReadSuccessful,
                QCoreApplication::translate("Nuvctl", "Read stopped; nothing was changed."));
            result.status = outcome.status;
            result.text = outcome.text;
            if (outcome.status != 0)
                return;
            const QString path = QDir(dir).filePath(target.name + QStringLiteral(".NUI"));
            if (ParameterFile::save(path, set) != qint64(set.size())) {
                result.status = 2;
                result.text = QStringLiteral("%1 (%2)").arg(Resource::SaveFailed.toString(), path);
            }
        });
    }();
    return report(results);
}

int FleetCommands::write(const QList<Fleet::Target>& targets, const ParameterSet& set)
{
    const QList<Fleet::Result> results = [&] {
        RunningFlag running(m_transferRunning);
        return Fleet::run(targets, [&](const Fleet::Target& target, Fleet::Result& result) {
            ParameterSet copy = set; // each link sends from a set of its own
            ConsoleUi ui(nullptr, m_stop);
            const std::unique_ptr<Pacer> pacer = m_pacers();
            const StationJob::Outcome outcome = StationJob::transfer(
                target.port, copy, ui, *pacer, &DeviceTransfers::writeParameters,
                TransferMessage::WriteSuccessful,
                QCoreApplication::translate("Nuvctl", "Write stopped: the NUV now holds a partial "
                                                      "parameter set. Write the whole set again."));
            result.status = outcome.status;
            result.text = outcome.text;
        });
    }();
    return report(results);
}

int FleetCommands::clock(const QList<Fleet::Target>& targets, StationJob::ClockMode mode,
                         const QDateTime& at, const std::function<void(ClockSetter&)>& seam)
{
    // Like one station's clock, not stoppable: it takes a second or two.
    const QList<Fleet::Result> results =
        Fleet::run(targets, [&](const Fleet::Target& target, Fleet::Result& result) {
            const std::unique_ptr<Pacer> pacer = m_pacers();
            const StationJob::Outcome outcome =
                StationJob::clock(target.port, *pacer, mode, at, seam);
            result.status = outcome.status;
            result.text = outcome.text;
        });
    return report(results);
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
