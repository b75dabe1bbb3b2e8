#include "LogbookConnection.h"

#include "EntryChecksum.h"
#include "LogEntry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <sys/stat.h>
#include <sys/statvfs.h>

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

const char* const ToVersion2[] = {
    // uuid: the entry's own id, given where the transfer ended, so an entry kept on a PC while
    // the logbook could not take it and sent again later is recorded once. checksum: what
    // tells the entry as recorded from one damaged since (EntryChecksum), a 64-bit integer.
    // Entries of an older logbook get both below, from what they hold.
    "ALTER TABLE entry ADD COLUMN uuid TEXT",
    "ALTER TABLE entry ADD COLUMN checksum BIGINT",
    "CREATE UNIQUE INDEX entry_uuid ON entry (uuid)",
    // A station's entries in the order they were recorded: what latest means, and the
    // history, newest first, one station at a time.
    "CREATE INDEX entry_station_id ON entry (station, id)",
    // What the operator was told as data (a JSON array: a key and its values), so that each
    // program shows it in its reader's words; NULL for entries of words alone. The checksum
    // covers it; entries of an older logbook have none, and their checksums say so.
    "ALTER TABLE entry ADD COLUMN said TEXT",
};

const std::array<std::span<const char* const>, 2> Steps = {ToVersion1, ToVersion2};

// SQLite's result codes: the file is locked by another connection, by one of this connection,
// is damaged, is not a database.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteIoError = 10;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteFull = 13;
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

QString LogbookConnection::reason(const QSqlError& error, const QString& path)
{
    // SQLite's own words; the driver's only when SQLite said nothing.
    const QString said = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const int code = error.nativeErrorCode().toInt() & 0xff;
    bool full = code == SqliteFull;
    if (code == SqliteIoError) {
        // A full disk shows as an I/O error where SQLite grows its shared memory or journal.
        struct statvfs room = {};
        const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
        full = ::statvfs(folder.constData(), &room) == 0 &&
               quint64(room.f_bavail) * room.f_frsize < 64 * 1024;
    }
    if (full)
        return tr("the disk is full (%1)").arg(said);
    return said;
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
    int tables = 0;
    if (!readVersion(tables))
        return;
    if (m_version > currentVersion()) {
        m_state = State::Newer;
        return;
    }
    if (m_version == 0 && tables != 0) {
        foreign();
        return;
    }
    if (!useWal())
        return;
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
    m_problem = reason(error, m_path);
    return false;
}

bool LogbookConnection::useWal()
{
    // WAL lets readers and one writer work at once; the mode is kept in the file, so this
    // changes something only for a new logbook. Changing it needs the file to itself and
    // fails at once, without SQLite's busy handler, while another program looks at the new
    // file: then look again until the busy time-out, as the busy handler would.
    QElapsedTimer waited;
    waited.start();
    QSqlQuery query(m_database);
    for (;;) {
        if (!query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next())
            return fail(query.lastError());
        if (query.value(0).toString() == u"wal")
            return true;
        if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && query.next() &&
            query.value(0).toString() == u"wal")
            return true;
        const QSqlError error = query.lastError();
        const int code = error.nativeErrorCode().toInt() & 0xff;
        if ((code != SqliteBusy && code != SqliteLocked) || waited.elapsed() > BusyTimeoutMs)
            return error.isValid() ? fail(error) : true; // a file system without WAL: go on
        QThread::msleep(5);
    }
}

bool LogbookConnection::readVersion(int& tables)
{
    // One statement, so both come from the same moment: a logbook another program is making
    // right now is never taken for a database of another program.
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version), "
                                   "(SELECT count(*) FROM sqlite_master)")) ||
        !query.next())
        return fail(query.lastError());
    m_version = query.value(0).toInt();
    tables = query.value(1).toInt();
    return true;
}

void LogbookConnection::foreign()
{
    // A database of another program was put here: keep it, never write into it.
    m_state = State::Damaged;
    m_problem = tr("it is a database of another program");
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
    int tables = 0;
    if (!readVersion(tables)) {
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (m_version == 0 && tables != 0) {
        query.exec(QStringLiteral("ROLLBACK"));
        foreign();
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
        if (version == 1) {
            const QSqlError error = stampEntries();
            if (error.isValid())
                return rollBack(error);
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(currentVersion())) ||
        !query.exec(QStringLiteral("COMMIT")))
        return rollBack(query.lastError());
    m_version = currentVersion();
    return true;
}

QSqlError LogbookConnection::stampEntries()
{
    // Each entry its uuid and the checksum of what it holds now: an entry damaged before
    // this step shows as damaged from its bytes, not its checksum. No entry of an older
    // logbook said anything as data (said is NULL), and its checksum is taken so.
    QSqlQuery read(m_database);
    read.setForwardOnly(true);
    if (!read.prepare(QStringLiteral(
            "SELECT e.id, e.time_ms, h.text, u.text, f.text, o.text, s.text, p.text, fi.text, "
            "oc.text, m.text, e.bytes FROM entry AS e"
            " JOIN name AS h ON h.id = e.host JOIN name AS u ON u.id = e.user"
            " JOIN name AS f ON f.id = e.front_end JOIN name AS o ON o.id = e.operation"
            " JOIN name AS s ON s.id = e.station JOIN name AS p ON p.id = e.port"
            " JOIN name AS fi ON fi.id = e.file JOIN name AS oc ON oc.id = e.outcome"
            " JOIN name AS m ON m.id = e.message WHERE e.checksum IS NULL")) ||
        !read.exec())
        return read.lastError();
    QSqlQuery write(m_database);
    if (!write.prepare(QStringLiteral("UPDATE entry SET uuid = ?, checksum = ? WHERE id = ?")))
        return write.lastError();
    while (read.next()) {
        LogEntry entry;
        entry.uuid = LogEntry::newUuid();
        entry.timeMs = read.value(1).toLongLong();
        QString* const texts[] = {&entry.host,      &entry.user,    &entry.frontEnd,
                                  &entry.operation, &entry.station, &entry.port,
                                  &entry.file,      &entry.outcome, &entry.message};
        for (int i = 0; i < 9; ++i)
            *texts[i] = read.value(2 + i).toString();
        const QVariant bytes = read.value(11);
        if (!bytes.isNull() && bytes.typeId() == QMetaType::QByteArray &&
            bytes.toByteArray().size() == qsizetype(ParameterSetSize)) {
            const QByteArray data = bytes.toByteArray();
            entry.set.emplace();
            std::copy(data.begin(), data.end(), entry.set->begin());
        }
        write.bindValue(0, entry.uuid);
        write.bindValue(1, EntryChecksum::of(entry));
        write.bindValue(2, read.value(0));
        if (!write.exec())
            return write.lastError();
    }
    return read.lastError();
}
