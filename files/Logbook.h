#pragma once

#include "LogEntry.h"
#include "LogbookLocation.h"
#include "LogbookSpool.h"
#include "SetReference.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class LogbookSession;

// The station's memory: every read, write and clock set of a station and every load and save
// of a parameter file, by either front end, with the set the station or the file held after
// it. One SQLite database in the user's data folder ($XDG_DATA_HOME/NUV_Ini/logbook.sqlite),
// or the team's PostgreSQL database (LogbookLocation), shared by the window, any number of
// nuvctl and every thread of a fleet: each call opens its own connection, so any thread may
// call any member at any time.
//
// The logbook never stands in the way of the work it records: no call throws, a call that
// cannot reach the logbook says why in its Status and gives up after a short wait for other
// writers, and a damaged file is kept under another name (logbook.sqlite.damaged-...) and a new
// logbook started, never emptied.
class Logbook
{
    Q_DECLARE_TR_FUNCTIONS(Logbook)

public:
    // What became of a call, for the front end to tell the operator (see SaidOnce).
    struct Status
    {
        enum class Kind
        {
            Done,
            SetAside, // done, after a damaged logbook was set aside: message says where
            Kept,     // not recorded yet, but kept on this PC until it can be: message says why
            Failed,   // nothing recorded or read: message says why
            // The same, because the team's server could not be reached: message says why.
            Unreachable,
        };
        Kind kind = Kind::Done;
        QString message;
        bool failed() const { return kind == Kind::Failed || kind == Kind::Unreachable; }
    };

    // Which entries to list; empty members select everything.
    struct Filter
    {
        // Station names, or ports for entries without a station.
        QStringList stations;
        // From this moment on (milliseconds since 1970, UTC).
        std::optional<qint64> sinceMs;
    };
    struct Record
    {
        LogEntry entry;
        // For a set of a station (LogEntry::isStationSet): the fields that differ from the
        // station's set before it, empty when none do; nullopt for other entries and for a
        // station's first set.
        std::optional<QStringList> changed;
        // Its time is before the one of the entry of the selection recorded before it: the
        // PC's clock went back.
        bool clockWentBack = false;
    };
    struct Entries
    {
        QList<Record> records; // in the order they were recorded
        Status status;
    };
    // One entry the logbook was asked for.
    struct Lookup
    {
        std::optional<LogEntry> entry;
        // beforeLastWrite: the write it looked before.
        std::optional<LogEntry> write;
        QString problem; // why entry is empty: nothing matched, or the logbook failed
        // The entry asked for when it is damaged (its damage says why); entry is then empty.
        std::optional<LogEntry> damaged;
        Status status;
    };

    // What a history lists, newest first (by the order of recording); empty members select
    // everything.
    struct Selection
    {
        // Station names, or ports for entries without a station.
        QStringList stations;
        // From this moment on, and before this one (milliseconds since 1970, UTC).
        std::optional<qint64> sinceMs;
        std::optional<qint64> untilMs;
        // LogOperation keys.
        QStringList operations;
    };
    // One entry as a history lists it: a damaged one with its damage said (record.entry.damage)
    // and never compared; record.clockWentBack against the entry of the selection recorded
    // before it.
    struct Listed
    {
        Record record;
        // For a set of a station: the last sound set before it (what changed was); and N of
        // NAME@-N, for a damaged set too, as the name still points at it.
        std::optional<ParameterSet> before;
        std::optional<qint64> back;
    };
    // Where a history goes on: below the last entry listed, with what it knows of each
    // station's sets so far. Small whatever the logbook's size: one item a station.
    struct Cursor
    {
        struct Subject
        {
            qint64 sets = -1; // sets of the station recorded after mark; -1: not counted yet
            qint64 mark = 0;
        };
        qint64 beforeId = std::numeric_limits<qint64>::max();
        QHash<QString, Subject> subjects;
        // A single name's port identity (Identities), looked up for the first page only.
        std::optional<QString> identity;
        bool end = false; // nothing older is left
    };
    struct Page
    {
        QList<Listed> entries; // newest first
        Cursor next;
        Status status;
        qint64 rowsRead = 0; // entries the logbook read for this page, lookups included
    };

    // Loads Qt's SQLite driver on the calling thread, the program's main thread: a driver
    // first loaded on a thread that ends before the program leaves the program hanging in
    // Qt's clean-up at its end. Before threads of a program record (a fleet).
    static void loadDriver();

    // This user's logbook, whatever each program calls itself.
    static QString defaultPath();
    // path: a file, or a server (LogbookLocation's WHERE).
    explicit Logbook(QString path = defaultPath());
    explicit Logbook(LogbookLocation where);

    // WHERE: the file's path or the server's URI.
    QString path() const { return m_path; }
    const LogbookLocation& location() const { return m_where; }
    // What each name (a station's, or a port's) is, for the entries filed under another name
    // of it: the identity of its port now (PortIdentity), or empty. Lookups and listings of a
    // name then also take the entries with that port identity: a renamed station keeps its
    // history, a port reached by another name too. Set by the front ends from their book.
    using Identities = std::function<QString(const QString& name)>;
    void setIdentities(Identities identities)
    {
        m_identities = std::make_shared<const Identities>(std::move(identities));
    }

    // Adds an entry; a time of 0 becomes now, an empty host or user this machine's and the
    // user's, an empty uuid a new one. Makes the folder and the logbook when they are missing.
    // Waits for the disk (a few milliseconds, more on a busy one) and at most 2 s for another
    // program's write: the window calls it off its own thread. Entries kept on this PC
    // before (spool()) go first, so the order holds; when the logbook cannot take the entry
    // now, it is kept there too (Status Kept), and Failed only when it cannot be kept either.
    Status record(const LogEntry& entry) const;
    // Adds several at once, all or none.
    Status record(const QList<LogEntry>& entries) const;
    // Records what this PC kept for the logbook (at the start of a program; the window again
    // while any wait). Done when nothing waits any more; Kept when some still do.
    Status recordKept() const;
    // Where entries wait that this logbook could not take when they were made.
    LogbookSpool spool() const;

    // The entries the filter selects in the order they were recorded (not by the PC's clock,
    // which may have gone back), each with the fields that changed. A damaged entry is listed
    // with its damage said, and counts for no change.
    Entries entries(const Filter& filter = {}) const;
    // The same without keeping them: visitor is called for each in turn, on this thread. For
    // listings longer than one would hold in memory at once. When the logbook turns out to be
    // damaged part way (Status SetAside), the entries already visited came from it.
    Status visit(const Filter& filter, const std::function<void(Record&&)>& visitor) const;
    // Up to limit entries that selection selects, newest first, from where a cursor stands
    // (a new Cursor: the newest entry). Reads as many entries as it lists, and a few more to
    // know what changed: a history of a million entries shows its first screen at once.
    Page newest(const Selection& selection, const Cursor& from, int limit) const;
    // The same over the session's connection, kept for the next page: a listing of many pages
    // costs about what one query over all its entries would. Called on the session's thread.
    Page newest(const Selection& selection, const Cursor& from, int limit,
                LogbookSession& session) const;
    // The names of the stations with entries, sorted.
    QStringList stations(Status* status = nullptr) const;

    // The set a reference names (a read or a written set of its station; NAME@written: the
    // last successful write). A damaged entry in its place is never replaced by another: the
    // lookup says which and why (damaged).
    Lookup resolve(const SetReference& reference) const;
    // The same for a text (SetReference::parse), which may be no reference at all.
    Lookup resolve(const QString& reference) const;
    // The set last written to the station successfully: what it should still hold.
    Lookup lastWritten(const QString& station) const;
    // The same for a port that is not in the book (the entries without a station).
    Lookup lastWrittenToPort(const QString& port) const;
    // What the station held before its last write (the last set the logbook has from before
    // it; a write that failed counts too, as it may have changed the station, but not one
    // stopped before anything was sent). write tells which write.
    Lookup beforeLastWrite(const QString& station) const;

private:
    // Runs work (QSqlError work(LogbookConnection&)) on a connection of its own, or the
    // session's; sets a damaged logbook aside and runs it once more on a new one.
    template <typename Work>
    Status withConnection(bool create, Work&& work, LogbookSession* session = nullptr) const;
    // Records entries that are complete (time, host, user and uuid), nothing else.
    Status recordNow(const QList<LogEntry>& entries) const;
    // Replays the spool; the status of the last batch it could not record, if any.
    Status replaySpool(LogbookSpool::Replay* replay = nullptr) const;
    // The condition (and its values) that selects the entries of these stations or ports, by
    // name or by their port's identity.
    void stationsCondition(const QStringList& stations, QStringList& conditions,
                           QVariantList& values) const;
    Lookup find(const QString& station, const QString& condition, const QVariantList& values,
                int offset = 0) const;

    QString identityOf(const QString& name) const;
    // The condition that an entry is station's (by name or by its port's identity), with the
    // values it binds appended to values.
    QString stationIs(const QString& station, QVariantList& values) const;

    LogbookLocation m_where;
    QString m_path;
    std::shared_ptr<const Identities> m_identities;
};

// Long lists of entries grow by moving memory, not by copying each entry.
Q_DECLARE_TYPEINFO(Logbook::Record, Q_RELOCATABLE_TYPE);
