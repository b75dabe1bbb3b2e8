#pragma once

#include <QStringList>
#include <optional>

#include "ParameterSet.h"
#include "TransferResult.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>

class ClockSetter;
class ConsoleUi;
class Pacer;

// One command's work on one station's link, on the calling thread: its own NuvLink, so
// several jobs may run at once on threads of their own. The end is returned, not printed,
// so one station or a fleet can report it its way.
class StationJob
{
public:
    // A read or a write.
    static TransferResult transfer(const QString& port, ParameterSet& set, ConsoleUi& ui,
                                   Pacer& pacer, TransferResult::Operation operation);

    struct Outcome
    {
        int status = 0;                  // the exit status of nuvctl for this station
        QString text;                    // what happened, in the window's words
        QDateTime clock;                 // the moment the frames carried
        std::optional<QStringList> said; // text as data for the logbook (LogSaid)
        TransferResult result{TransferResult::Operation::Clock}; // how the frames' transfer ended
    };
    enum class ClockMode
    {
        Utc,
        Local,
        At,
    };
    // The date then the time; in step with the PC's clock unless mode is At. A stop (Ctrl+C)
    // before the first byte sends nothing; once the date frame has begun the time follows.
    static Outcome clock(const QString& port, Pacer& pacer, ClockMode mode, const QDateTime& at,
                         const std::atomic_bool* stop,
                         const std::function<void(ClockSetter&)>& seam);
    // "Date and time set to ..." for the moment a clock job sent.
    static QString clockText(const QDateTime& moment, ClockMode mode);
    // What a clock command stopped by Ctrl+C says after its results.
    static QString clockStoppedText();
};
