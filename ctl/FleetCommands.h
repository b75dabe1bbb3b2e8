#pragma once

#include "Fleet.h"
#include "ParameterSet.h"
#include "StationJob.h"

#include <QDateTime>
#include <atomic>
#include <functional>

class ClockSetter;
class QTextStream;

// read, write and clock on several stations in parallel, one link per station, each on its
// own thread with its own pauses. Nothing is printed while they run; the end is one result
// line per station (or JSON), and the exit status is 0 only when every station succeeded.
class FleetCommands
{
public:
    FleetCommands(QTextStream& out, QTextStream& err, bool json);
    // The same flags as one station's transfer: Ctrl+C stops every station between bytes.
    void setStopFlags(const std::atomic_bool* stop, std::atomic_bool* transferRunning);

    // Saves DIR/NAME.NUI per station.
    int read(const QList<Fleet::Target>& targets, const QString& dir);
    int write(const QList<Fleet::Target>& targets, const ParameterSet& set);
    int clock(const QList<Fleet::Target>& targets, StationJob::ClockMode mode, const QDateTime& at,
              const std::function<void(ClockSetter&)>& seam);

private:
    int report(const QList<Fleet::Result>& results);

    QTextStream& m_out;
    QTextStream& m_err;
    bool m_json;
    const std::atomic_bool* m_stop = nullptr;
    std::atomic_bool* m_transferRunning = nullptr;
};
