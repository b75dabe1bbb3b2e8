#pragma once

#include "Fleet.h"
#include "ParameterSet.h"
#include "StationJob.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ClockSetter;
class QTextStream;
class BatchedRecorder;
class Recorder;

// read, write, clock and check on several stations in parallel, one link per station, each on
// its own thread with its own pauses. Nothing is printed while they run; the end is one
// result line per station (or JSON), and the exit status is 0 only when every station
// succeeded. What each station did goes into the logbook as that station ends, on its thread:
// a program ended abruptly (kill -9) while others still run has recorded every station done.
class FleetCommands
{
    Q_DECLARE_TR_FUNCTIONS(FleetCommands)

public:
    FleetCommands(QTextStream& out, QTextStream& err, bool json, const Recorder& recorder);
    // The same flags as one station's transfer: Ctrl+C stops every station between bytes.
    void setStopFlags(const std::atomic_bool* stop, std::atomic_bool* transferRunning);

    // Saves DIR/NAME.NUI per station; without a DIR the sets go to the logbook alone, and a
    // logbook that cannot take them fails the command (exit status 2).
    int read(const QList<Fleet::Target>& targets, const QString& dir);
    // What one station is sent, and where it came from (a file, a set of the logbook).
    struct Outgoing
    {
        ParameterSet set{};
        QString source;
    };
    // Sends each station the set of its name.
    int write(const QList<Fleet::Target>& targets, const QHash<QString, Outgoing>& sets);
    int clock(const QList<Fleet::Target>& targets, StationJob::ClockMode mode, const QDateTime& at,
              const std::function<void(ClockSetter&)>& seam);
    // What a station should hold, if anything is known; note: why nothing is.
    struct Reference
    {
        std::optional<ParameterSet> set;
        QString note;
        QString putBack; // the command that puts the set back
    };
    // Reads every station that has a reference (by name) and compares; the others are never
    // written. The monitoring plugins' report and exit status (DriftCheck).
    int check(const QList<Fleet::Target>& targets, const QHash<QString, Reference>& references);

    // "Error while saving parameter set! (PATH: REASON)", the system's reason where known.
    static QString saveFailedText(const QString& path, const QString& reason);

private:
    // Reads each target; the sets read by name.
    QList<Fleet::Result> readAll(const QList<Fleet::Target>& targets, const QString& dir,
                                 QHash<QString, ParameterSet>* sets);
    // Records the station's entry, on its thread, as it ends.
    void record(Fleet::Result& result) const;
    int report(const QList<Fleet::Result>& results);

    QTextStream& m_out;
    QTextStream& m_err;
    bool m_json;
    const Recorder& m_recorder;
    // For a server's logbook (BatchedRecorder); shared, as the commands are handed on.
    std::shared_ptr<BatchedRecorder> m_batched;
    const std::atomic_bool* m_stop = nullptr;
    std::atomic_bool* m_transferRunning = nullptr;
};
