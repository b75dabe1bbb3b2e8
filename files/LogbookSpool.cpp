#include "LogbookSpool.h"

#include "LogbookConnection.h"
#include "SqlConnections.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace {

std::atomic<quint64> connectionCount{0};

// What a kept entry is stored as: a version, then its parts. A new version appends parts;
// every version once written is read for ever, as a spool may wait through an update.
// 2 appends what the entry said as data; 3 the program's version and the port's identity.
constexpr quint8 FormatVersion = 3;

QByteArray serialised(const LogEntry& entry)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << FormatVersion << entry.uuid << entry.timeMs << entry.host << entry.user << entry.frontEnd
        << entry.operation << entry.station << entry.port << entry.file << entry.outcome
        << entry.message << bool(entry.set);
    if (entry.set)
        out.writeRawData(reinterpret_cast<const char*>(entry.set->data()), int(entry.set->size()));
    out << bool(entry.said);
    if (entry.said)
        out << *entry.said;
    out << entry.version << entry.portIdentity;
    return bytes;
}

bool parsed(const QByteArray& bytes, LogEntry& entry)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 version = 0;
    bool hasSet = false;
    in >> version;
    if (version < 1 || version > FormatVersion)
        return false;
    in >> entry.uuid >> entry.timeMs >> entry.host >> entry.user >> entry.frontEnd >>
        entry.operation >> entry.station >> entry.port >> entry.file >> entry.outcome >>
        entry.message >> hasSet;
    if (hasSet) {
        entry.set.emplace();
        if (in.readRawData(reinterpret_cast<char*>(entry.set->data()), int(entry.set->size())) !=
            int(entry.set->size()))
            return false;
    }
    if (version >= 2) {
        bool hasSaid = false;
        in >> hasSaid;
        if (hasSaid) {
            QStringList said;
            in >> said;
            entry.said = said;
        }
    }
    if (version >= 3)
        in >> entry.version >> entry.portIdentity;
    return in.status() == QDataStream::Ok;
}

// One connection to the spool for one call.
class SpoolConnection
{
public:
    SpoolConnection(const QString& path, bool create)
        : m_name(QStringLiteral("NUV_Ini spool %1").arg(connectionCount.fetch_add(1)))
    {
        if (!create && !QFileInfo::exists(path)) {
            m_absent = true;
            return;
        }
        if (create && !QDir().mkpath(QFileInfo(path).path())) {
            m_problem =
                LogbookSpool::tr("the folder %1 could not be made").arg(QFileInfo(path).path());
            return;
        }
        m_added = true;
        m_database = SqlConnections::add(QStringLiteral("QSQLITE"), m_name);
        m_database.setDatabaseName(path);
        m_database.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LogbookConnection::BusyTimeoutMs));
        if (!m_database.open()) {
            m_problem = LogbookConnection::reason(m_database.lastError(), path);
            return;
        }
        QSqlQuery query(m_database);
        // What is kept here has no other copy: every commit waits for the disk.
        for (const char* statement :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
              "CREATE TABLE IF NOT EXISTS kept (seq INTEGER PRIMARY KEY, target TEXT NOT NULL, "
              "uuid TEXT NOT NULL, entry BLOB NOT NULL)",
              "CREATE INDEX IF NOT EXISTS kept_target ON kept (target, seq)"}) {
            if (!query.exec(QString::fromLatin1(statement))) {
                m_problem = LogbookConnection::reason(query.lastError(), path);
                return;
            }
        }
        m_open = true;
    }
    ~SpoolConnection()
    {
        if (m_database.isValid()) {
            m_database.close();
            m_database = QSqlDatabase();
        }
        if (m_added)
            SqlConnections::remove(m_name);
    }
    SpoolConnection(const SpoolConnection&) = delete;
    SpoolConnection& operator=(const SpoolConnection&) = delete;

    bool absent() const { return m_absent; }
    bool open() const { return m_open; }
    QString problem() const { return m_problem; }
    QSqlDatabase& database() { return m_database; }

private:
    QString m_name;
    QSqlDatabase m_database;
    bool m_absent = false;
    bool m_added = false;
    bool m_open = false;
    QString m_problem;
};

} // namespace

QString LogbookSpool::pathBeside(const QString& logbookPath)
{
    return logbookPath + QStringLiteral(".spool");
}

LogbookSpool::LogbookSpool(QString path, QString target)
    : m_path(std::move(path)), m_target(std::move(target))
{
}

bool LogbookSpool::keep(const QList<LogEntry>& entries, QString* problem) const
{
    if (entries.isEmpty())
        return true;
    SpoolConnection connection(m_path, true);
    const auto failed = [&](const QString& why) {
        if (problem)
            *problem = tr("it could not be kept on this PC either (%1: %2)").arg(m_path, why);
        return false;
    };
    if (!connection.open())
        return failed(connection.problem());
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failed(LogbookConnection::reason(query.lastError(), m_path));
    const auto rollBack = [&](const QSqlError& error) {
        QSqlQuery(connection.database()).exec(QStringLiteral("ROLLBACK"));
        return failed(LogbookConnection::reason(error, m_path));
    };
    if (!query.prepare(QStringLiteral("INSERT INTO kept (target, uuid, entry) VALUES (?, ?, ?)")))
        return rollBack(query.lastError());
    for (LogEntry entry : entries) {
        if (entry.uuid.isEmpty())
            entry.uuid = LogEntry::newUuid();
        query.bindValue(0, m_target);
        query.bindValue(1, entry.uuid);
        query.bindValue(2, serialised(entry));
        if (!query.exec())
            return rollBack(query.lastError());
    }
    if (!query.exec(QStringLiteral("COMMIT")))
        return rollBack(query.lastError());
    return true;
}

qsizetype LogbookSpool::waiting(QString* problem) const
{
    SpoolConnection connection(m_path, false);
    if (connection.absent())
        return 0;
    QSqlQuery query(connection.database());
    if (!connection.open() ||
        !query.prepare(QStringLiteral("SELECT count(*) FROM kept WHERE target = ?"))) {
        if (problem)
            *problem = connection.open() ? LogbookConnection::reason(query.lastError(), m_path)
                                         : connection.problem();
        return -1;
    }
    query.addBindValue(m_target);
    if (!query.exec() || !query.next()) {
        if (problem)
            *problem = LogbookConnection::reason(query.lastError(), m_path);
        return -1;
    }
    return qsizetype(query.value(0).toLongLong());
}

LogbookSpool::Replay
LogbookSpool::replay(const std::function<bool(const QList<LogEntry>&)>& deliver,
                     int batchSize) const
{
    Replay replay;
    SpoolConnection connection(m_path, false);
    if (connection.absent())
        return replay;
    if (!connection.open()) {
        replay.problem = connection.problem();
        return replay;
    }
    QSqlQuery read(connection.database());
    QSqlQuery forget(connection.database());
    QSqlQuery count(connection.database());
    if (!read.prepare(QStringLiteral("SELECT seq, entry FROM kept WHERE target = ? AND seq > ? "
                                     "ORDER BY seq LIMIT ?")) ||
        !forget.prepare(QStringLiteral("DELETE FROM kept WHERE seq = ?")) ||
        !count.prepare(QStringLiteral("SELECT count(*) FROM kept WHERE target = ?"))) {
        const QSqlError error = read.lastError().isValid()     ? read.lastError()
                                : forget.lastError().isValid() ? forget.lastError()
                                                               : count.lastError();
        replay.problem = LogbookConnection::reason(error, m_path);
        return replay;
    }
    qint64 after = 0;
    for (;;) {
        read.bindValue(0, m_target);
        read.bindValue(1, after);
        read.bindValue(2, batchSize);
        if (!read.exec()) {
            replay.problem = LogbookConnection::reason(read.lastError(), m_path);
            break;
        }
        QList<LogEntry> batch;
        QList<qint64> sequence;
        qint64 last = after;
        while (read.next()) {
            last = read.value(0).toLongLong();
            LogEntry entry;
            // An entry this program cannot read stays kept for one that can.
            if (parsed(read.value(1).toByteArray(), entry)) {
                batch << entry;
                sequence << last;
            }
        }
        read.finish();
        if (last == after)
            break; // nothing more
        if (!batch.isEmpty() && !deliver(batch)) {
            replay.stopped = true;
            break;
        }
        // Delivered but still here after a failure: sent once more next time, recorded once.
        QSqlQuery transaction(connection.database());
        bool forgotten = transaction.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const qint64 seq : std::as_const(sequence)) {
            forget.bindValue(0, seq);
            forgotten = forgotten && forget.exec();
        }
        forgotten = forgotten && transaction.exec(QStringLiteral("COMMIT"));
        if (!forgotten) {
            const QSqlError error =
                forget.lastError().isValid() ? forget.lastError() : transaction.lastError();
            transaction.exec(QStringLiteral("ROLLBACK"));
            replay.problem = LogbookConnection::reason(error, m_path);
            break;
        }
        replay.sent += batch.size();
        after = last;
    }
    count.addBindValue(m_target);
    if (count.exec() && count.next())
        replay.left = qsizetype(count.value(0).toLongLong());
    return replay;
}
