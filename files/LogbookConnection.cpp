#include "LogbookConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>
#include <array>
#include <atomic>
#include <span>
#include <sys/stat.h>

namespace {

// The statements that take a logbook from version i to version i + 1, run in one transaction.
// A new version appends a step; a released step never changes.
const char* const ToVersion1[] = {
    // Every text once: listing many entries then reads numbers, not the same words again and
    // again, and the file stays small.
    "CREATE TABLE name (id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE)",
    // time_ms: milliseconds since 1970, UTC. The texts are ids in name. station: '' for a
    // port that is not in the book; file: the parameter file the operation used, or ''.
    // bytes: the 51 bytes after a successful read, write, load or save, else NULL.
    "CREATE TABLE entry ("
    " id INTEGER PRIMARY KEY,"
    " time_ms INTEGER NOT NULL,"
    " host INTEGER NOT NULL REFERENCES name,"
    " user INTEGER NOT NULL REFERENCES name,"
    " front_end INTEGER NOT NULL REFERENCES name,"
    " operation INTEGER NOT NULL REFERENCES name,"
    " station INTEGER NOT NULL REFERENCES name,"
    " port INTEGER NOT NULL REFERENCES name,"
    " file INTEGER NOT NULL REFERENCES name,"
    " outcome INTEGER NOT NULL REFERENCES name,"
    " message INTEGER NOT NULL REFERENCES name,"
    " bytes BLOB CHECK (bytes IS NULL OR length(bytes) = 51))",
    // The whole logbook in time order, one station's entries, one port's.
    "CREATE INDEX entry_time ON entry (time_ms)",
    "CREATE INDEX entry_station_time ON entry (station, time_ms)",
    "CREATE INDEX entry_port_time ON entry (port, time_ms)",
    // The entries as a person reads them, for sqlite3 and other tools.
    "CREATE VIEW entry_text AS SELECT e.id AS id,"
    " strftime('%Y-%m-%dT%H:%M:%fZ', e.time_ms / 1000.0, 'unixepoch') AS time,"
    " host.text AS host, user.text AS user, front_end.text AS front_end,"
    " operation.text AS operation, station.text AS station, port.text AS port,"
    " file.text AS file, outcome.text AS outcome, message.text AS message, e.bytes AS bytes"
    " FROM entry AS e"
    " JOIN name AS host ON host.id = e.host JOIN name AS user ON user.id = e.user"
    " JOIN name AS front_end ON front_end.id = e.front_end"
    " JOIN name AS operation ON operation.id = e.operation"
    " JOIN name AS station ON station.id = e.station JOIN name AS port ON port.id = e.port"
    " JOIN name AS file ON file.id = e.file JOIN name AS outcome ON outcome.id = e.outcome"
    " JOIN name AS message ON message.id = e.message",
};

const std::array<std::span<const char* const>, 1> Steps = {ToVersion1};

// SQLite's result codes for a file that is not a database and for a damaged one.
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

std::atomic<quint64> connectionCount{0};

} // namespace

int LogbookConnection::currentVersion()
{
    return int(Steps.size());
}

LogbookConnection::LogbookConnection(const QString& path, bool create) : m_path(path)
{
    open(create);
}

LogbookConnection::~LogbookConnection()
{
    if (m_name.isEmpty())
        return;
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool LogbookConnection::isDamage(const QSqlError& error)
{
    // Extended result codes carry the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SqliteCorrupt || code == SqliteNotADatabase;
}

LogbookConnection::FileId LogbookConnection::fileId(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino};
}

void LogbookConnection::open(bool create)
{
    if (create) {
        const QString folder = QFileInfo(m_path).path();
        if (!QDir().mkpath(folder)) {
            m_problem = tr("the folder %1 could not be made").arg(folder);
            return;
        }
    } else if (!QFileInfo::exists(m_path)) {
        // Only recording makes a logbook; looking into one that is not there finds nothing.
        m_state = State::Absent;
        return;
    }

    m_name = QStringLiteral("NUV_Ini logbook %1").arg(connectionCount.fetch_add(1));
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_database.setDatabaseName(m_path);
    m_database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!m_database.open()) {
        fail(m_database.lastError());
        return;
    }
    m_file = fileId(m_path);

    QSqlQuery query(m_database);
    // The version first: it reads the file without changing it, and finds out whether it is a
    // database at all.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        fail(query.lastError());
        return;
    }
    m_version = query.value(0).toInt();
    if (m_version > currentVersion()) {
        m_state = State::Newer;
        return;
    }
    if (m_version == 0 && !isEmpty())
        return;
    // WAL lets readers and one writer work at once; the mode is kept in the file, so this
    // changes something only for a new logbook.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next()) {
        fail(query.lastError());
        return;
    }
    if (query.value(0).toString() != u"wal" &&
        !query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        fail(query.lastError());
        return;
    }
    // In WAL mode a commit then waits for no disk: an entry survives a crash of the program,
    // and a power cut may lose the last ones, never the logbook.
    if (!query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        fail(query.lastError());
        return;
    }
    query.finish();
    if (m_version < currentVersion() && !migrate())
        return;
    m_state = State::Open;
}

bool LogbookConnection::fail(const QSqlError& error)
{
    m_state = isDamage(error) ? State::Damaged : State::Failed;
    m_problem = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return false;
}

bool LogbookConnection::isEmpty()
{
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
        return fail(query.lastError());
    if (query.value(0).toInt() == 0)
        return true;
    // A database of another program was put here: keep it, never write into it.
    m_state = State::Damaged;
    m_problem = tr("it is a database of another program");
    return false;
}

bool LogbookConnection::migrate()
{
    QSqlQuery query(m_database);
    // IMMEDIATE: another program opening a new logbook at the same moment waits here, then
    // finds it made.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(query.lastError());
    const auto rollBack = [&](const QSqlError& error) {
        const QSqlError kept = error;
        query.exec(QStringLiteral("ROLLBACK"));
        return fail(kept);
    };
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return rollBack(query.lastError());
    m_version = query.value(0).toInt();
    if (m_version == 0 && !isEmpty()) {
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (m_version > currentVersion()) {
        query.exec(QStringLiteral("ROLLBACK"));
        m_state = State::Newer;
        return false;
    }
    for (int version = m_version; version < currentVersion(); ++version) {
        for (const char* statement : Steps[std::size_t(version)]) {
            if (!query.exec(QString::fromLatin1(statement)))
                return rollBack(query.lastError());
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(currentVersion())) ||
        !query.exec(QStringLiteral("COMMIT")))
        return rollBack(query.lastError());
    m_version = currentVersion();
    return true;
}
