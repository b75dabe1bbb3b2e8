#pragma once

#include "LogbookLocation.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <sys/types.h>

// One connection to the logbook's database, for one call on one thread. Qt's connections
// belong to the thread that made them, so each call makes its own under a name no other
// connection has, and removes it when done; SQLite (WAL, busy time-out) lets all of them, in
// any number of threads and processes, work on the one file at once, and a PostgreSQL server
// lets the PCs of a team do the same.
//
// This is the one place where the two engines differ: which driver, how a connection is
// made, the schema's statements and where its version is kept, how a write transaction
// begins and which errors mean damage. Everything above it runs the same queries on both.
//
// Opening brings the logbook to the schema this program writes: a new one gets the tables,
// an older one is migrated step by step, a newer one is left alone.
class LogbookConnection
{
    Q_DECLARE_TR_FUNCTIONS(LogbookConnection)

public:
    enum class Engine
    {
        Sqlite,
        Postgres,
    };
    enum class State
    {
        Open,
        Absent, // no logbook yet, and create was false
        Failed, // could not be opened or prepared: problem() says why
        // A server that could not be reached (or went away): the work goes on without it.
        Unreachable,
        Damaged, // not a database, corrupt, or not a logbook: problem() says which
        Newer,   // made by a newer version of the program: schemaVersion() is its version
    };
    // Which file was opened: a damaged file is set aside only if it is still the one there.
    struct FileId
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };

    // The version of the schema this program writes.
    static int currentVersion();
    // How long a statement waits for another writer before it fails.
    static constexpr int BusyTimeoutMs = 2000;

    // create: make the folder and the file, or the server's tables, when they are missing
    // (for recording).
    LogbookConnection(const LogbookLocation& where, bool create);
    ~LogbookConnection();
    LogbookConnection(const LogbookConnection&) = delete;
    LogbookConnection& operator=(const LogbookConnection&) = delete;

    State state() const { return m_state; }
    QString problem() const { return m_problem; }
    int schemaVersion() const { return m_version; }
    FileId file() const { return m_file; }
    QSqlDatabase& database() { return m_database; }
    Engine engine() const { return m_engine; }
    // The file's path (SQLite).
    QString path() const { return m_path; }

    // The statement that begins a transaction that will write: SQLite takes the write lock
    // at once, so this program's threads wait their turn in its busy handler, not half-way.
    QString beginWrite() const;
    // Whether an error means the logbook is damaged, not merely out of reach. A server's
    // database is the server's to keep: never damage of ours.
    bool isDamage(const QSqlError& error) const;
    // Whether an error means the server went away (the connection broke).
    bool isUnreachable(const QSqlError& error) const;
    // The statements that make the logbook's tables on this engine, for a role that may not.
    static QStringList schemaStatements(Engine engine);
    // Whether an error of SQLite means the file is damaged.
    static bool isSqliteDamage(const QSqlError& error);
    // What to tell of a failed statement on the logbook at path: SQLite's own reason, and
    // that the disk is full when it is.
    static QString reason(const QSqlError& error, const QString& path);
    // The file's id, or a zero id when it cannot be found.
    static FileId fileId(const QString& path);

private:
    void open(bool create);
    void openServer(bool create);
    // Sets state and problem from a failed statement; false so callers can return it.
    bool fail(const QSqlError& error);
    // Puts the file in WAL mode; false (and the state set) when it cannot be read.
    bool useWal();
    // Reads the schema's version and how many tables the file holds; false (and the state
    // set) when it cannot.
    bool readVersion(int& tables);
    // Sets the state for a file that holds another program's tables (version 0, not empty).
    void foreign();
    bool migrate();
    bool migrateServer();
    // The failure of a role that may not make the tables: what to ask of the database's owner.
    void notAllowed(const QSqlError& error);
    // Gives the entries of a logbook older than the uuid and the checksum both.
    QSqlError stampEntries();

    LogbookLocation m_where;
    Engine m_engine = Engine::Sqlite;
    QString m_path;
    QString m_name;
    QSqlDatabase m_database;
    State m_state = State::Failed;
    QString m_problem;
    int m_version = 0;
    FileId m_file;
};
