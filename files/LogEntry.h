#pragma once

#include "ParameterSet.h"

#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <optional>

// The stable keys of the logbook. They are stored, printed by `nuvctl log` and read by scripts:
// never rename one; add new ones instead.
namespace LogFrontEnd {
inline constexpr QLatin1String Window{"window"};
inline constexpr QLatin1String Nuvctl{"nuvctl"};
} // namespace LogFrontEnd

namespace LogOperation {
inline constexpr QLatin1String Read{"read"};
inline constexpr QLatin1String Write{"write"};
inline constexpr QLatin1String Clock{"clock"};
inline constexpr QLatin1String FileLoad{"file-load"};
inline constexpr QLatin1String FileSave{"file-save"};
} // namespace LogOperation

namespace LogOutcome {
inline constexpr QLatin1String Ok{"ok"};
inline constexpr QLatin1String NoAnswer{"no-answer"};     // the device said nothing
inline constexpr QLatin1String ReadError{"read-error"};   // a read that came back wrong
inline constexpr QLatin1String WriteError{"write-error"}; // an echo that differed
inline constexpr QLatin1String Stopped{"stopped"};        // Ctrl+C during a write: a partial set
inline constexpr QLatin1String StoppedNothingSent{"stopped-nothing-sent"}; // device untouched
inline constexpr QLatin1String LinkError{"link-error"}; // the port would not open, or failed
inline constexpr QLatin1String FileError{"file-error"}; // a parameter file not saved or loaded
} // namespace LogOutcome

// What an entry said, as data: each program shows it in the words of whoever reads it
// (LogWords). Each key names its values.
namespace LogSaid {
inline constexpr QLatin1String ClockUtc{"clock-utc"};     // date and time (UTC): the moment set
inline constexpr QLatin1String ClockLocal{"clock-local"}; // the same in the PC's local time
inline constexpr QLatin1String ClockAt{"clock-at"};       // the same as given with --at
inline constexpr QLatin1String TimeSet{"time-set"};       // the time of day set: HH:mm:ss
inline constexpr QLatin1String DateSet{"date-set"};       // the date set: yyyy-MM-dd
inline constexpr QLatin1String LinkError{"link-error"};   // the link's own words
inline constexpr QLatin1String File{"file"};              // a load or save: what it said
} // namespace LogSaid

// One entry of the logbook: one operation on a station or on a parameter file, as it ended.
struct LogEntry
{
    qint64 id = 0; // given by the logbook in the order of recording: what "latest" goes by
    // The entry's own id, given where the transfer ended (empty: the logbook gives one): an
    // entry handed to the logbook twice (kept on this PC, then sent again) is recorded once.
    QString uuid;
    qint64 timeMs = 0; // milliseconds since 1970 UTC; 0: the logbook stamps the moment it records
    QString host;      // empty: this machine
    QString user;      // empty: the user running the program
    QString frontEnd;  // LogFrontEnd
    QString operation; // LogOperation
    QString station;   // the station's name in the book; empty for a port that is not in it
    QString port;      // the port the link opened
    QString file;      // the parameter file a load, a save, a read -o or a write used
    QString outcome;   // LogOutcome
    QString message;   // what the operator was told, in their words
    // What the operator was told, as data: a LogSaid key and its values (an empty list when
    // operation and outcome say it all). nullopt for an entry recorded as words alone (before
    // the logbook kept them as data): its message is shown as it is.
    std::optional<QStringList> said;
    QString version; // the version of the program that recorded it; empty: this one's
    // What the port is, whatever name reached it (PortIdentity): a local device's path with
    // links followed, a network port's address and TCP port as resolved. Empty where unknown.
    QString portIdentity;
    // The 51 bytes the station or the file held after a successful read, write, load or save.
    std::optional<ParameterSet> set;
    // Set by the logbook when what it holds is not what was recorded (its bytes are no 51-byte
    // blob, or its checksum does not match): why. Such an entry is shown, never used.
    QString damage;

    // A new unique id for an entry.
    static QString newUuid();

    QDateTime time() const { return QDateTime::fromMSecsSinceEpoch(timeMs, Qt::UTC); }
    // The time as ISO 8601 in UTC to the millisecond: 2026-03-01T12:34:56.789Z. Quick, as long
    // listings print one for every entry.
    QString timeText() const;
    // The name the entry's station goes by: the station's, else its port.
    QString subject() const { return station.isEmpty() ? port : station; }
    // Whether the entry tells what the station held (a successful read or write with its set).
    // A damaged entry never does.
    bool isStationSet() const
    {
        return set && damage.isEmpty() && outcome == LogOutcome::Ok &&
               (operation == LogOperation::Read || operation == LogOperation::Write);
    }
    bool operator==(const LogEntry&) const = default;
};
Q_DECLARE_TYPEINFO(LogEntry, Q_RELOCATABLE_TYPE);
