#include "Logbook.h"

#include "ChangedFields.h"
#include "LogbookConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

using Status = Logbook::Status;

const QString Columns = QStringLiteral("id, time_ms, host, user, front_end, operation, station, "
                                       "port, file, outcome, message, bytes");
// The entries that tell what a station held.
const QString IsStationSet =
    QStringLiteral("operation IN ('read', 'write') AND outcome = 'ok' AND bytes IS NOT NULL");
const QString Newest = QStringLiteral(" ORDER BY time_ms DESC, id DESC");

QString thisHost()
{
    static const QString host = QSysInfo::machineHostName();
    return host;
}

QString thisUser()
{
    static const QString user = [] {
        passwd entry = {};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_name)
            return QString::fromLocal8Bit(found->pw_name);
        const QString name = qEnvironmentVariable("USER");
        return name.isEmpty() ? QString::number(::geteuid()) : name;
    }();
    return user;
}

// A text for a NOT NULL column: Qt binds a null text as NULL.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

LogEntry entryAt(const QSqlQuery& query)
{
    LogEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.timeMs = query.value(1).toLongLong();
    entry.host = query.value(2).toString();
    entry.user = query.value(3).toString();
    entry.frontEnd = query.value(4).toString();
    entry.operation = query.value(5).toString();
    entry.station = query.value(6).toString();
    entry.port = query.value(7).toString();
    entry.file = query.value(8).toString();
    entry.outcome = query.value(9).toString();
    entry.message = query.value(10).toString();
    const QByteArray bytes = query.value(11).toByteArray();
    if (bytes.size() == qsizetype(ParameterSetSize)) {
        entry.set.emplace();
        std::copy(bytes.begin(), bytes.end(), entry.set->begin());
    }
    return entry;
}

QVariant bytesOf(const std::optional<ParameterSet>& set)
{
    if (!set)
        return QVariant(QMetaType::fromType<QByteArray>());
    return QByteArray(reinterpret_cast<const char*>(set->data()), qsizetype(set->size()));
}

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u", ");
}

// Holds an advisory lock on a folder while it lives, so only one program at a time sets a
// damaged logbook aside. Without the lock (a file system that has none) it goes on alone.
class FolderLock
{
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

// Renames the damaged logbook at path, with its WAL and shared-memory files, so that SQLite
// still finds them together under the new name; then the next connection makes a new one.
// Nothing is deleted. Done (without a message) when another thread or program has set it
// aside already.
Status setAside(const QString& path, const QString& reason, const LogbookConnection::FileId& opened)
{
    static QMutex threads;
    const QMutexLocker threadLock(&threads);
    const FolderLock programLock(QFileInfo(path).path());
    if (opened == LogbookConnection::FileId() || LogbookConnection::fileId(path) != opened)
        return {};

    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal"));
         ++n)
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);

    // The journal first: a new logbook must never find the damaged one's journal beside it.
    const QStringList suffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QString()};
    for (const QString& suffix : suffixes) {
        if (!QFileInfo::exists(path + suffix) && !suffix.isEmpty())
            continue;
        if (::rename(QFile::encodeName(path + suffix).constData(),
                     QFile::encodeName(aside + suffix).constData()) != 0) {
            const QString why = qt_error_string(errno);
            // Keep the journal with its database.
            if (suffix.isEmpty())
                ::rename(QFile::encodeName(aside + QStringLiteral("-wal")).constData(),
                         QFile::encodeName(path + QStringLiteral("-wal")).constData());
            return {Status::Kind::Failed,
                    Logbook::tr("The logbook %1 could not be used (%2) and could not be set "
                                "aside: %3")
                        .arg(path, reason, why)};
        }
    }
    return {Status::Kind::SetAside,
            Logbook::tr("The logbook %1 could not be used (%2); it was kept as %3 and a new "
                        "logbook was started.")
                .arg(path, reason, aside)};
}

} // namespace

QString Logbook::defaultPath()
{
    // The generic location, not the program's own: the window and nuvctl share the file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/NUV_Ini/logbook.sqlite");
}

Logbook::Logbook(QString path) : m_path(std::move(path)) {}

template <typename Work> Logbook::Status Logbook::withConnection(bool create, Work&& work) const
{
    const auto failed = [&](const QString& why, const Status& before) {
        const QString text = create ? tr("The logbook %1 could not be written: %2").arg(m_path, why)
                                    : tr("The logbook %1 could not be read: %2").arg(m_path, why);
        return Status{Status::Kind::Failed,
                      before.message.isEmpty() ? text : before.message + u'\n' + text};
    };
    Status done;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString damage;
        LogbookConnection::FileId opened;
        {
            LogbookConnection connection(m_path, create);
            switch (connection.state()) {
            case LogbookConnection::State::Absent:
                return done;
            case LogbookConnection::State::Failed:
                return failed(connection.problem(), done);
            case LogbookConnection::State::Newer:
                return failed(tr("it was made by a newer version of NUV_Ini (schema %1, this "
                                 "version knows %2) and is left as it is")
                                  .arg(connection.schemaVersion())
                                  .arg(LogbookConnection::currentVersion()),
                              done);
            case LogbookConnection::State::Damaged:
                damage = connection.problem();
                break;
            case LogbookConnection::State::Open: {
                const QSqlError error = work(connection);
                if (!error.isValid())
                    return done;
                if (!LogbookConnection::isDamage(error))
                    return failed(
                        error.databaseText().isEmpty() ? error.text() : error.databaseText(), done);
                damage = error.databaseText();
                break;
            }
            }
            opened = connection.file();
        } // closed before the file is set aside
        if (attempt > 0)
            return failed(damage, done);
        const Status aside = setAside(m_path, damage, opened);
        if (aside.failed())
            return aside;
        if (aside.kind == Status::Kind::SetAside)
            done = aside;
    }
    return done;
}

Logbook::Status Logbook::record(const LogEntry& entry) const
{
    return record(QList<LogEntry>{entry});
}

Logbook::Status Logbook::record(const QList<LogEntry>& entries) const
{
    if (entries.isEmpty())
        return {};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    return withConnection(true, [&](LogbookConnection& connection) {
        QSqlQuery query(connection.database());
        const bool several = entries.size() > 1;
        if (several && !query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return query.lastError();
        query.prepare(QStringLiteral(
            "INSERT INTO entry (time_ms, host, user, front_end, operation, station, port, file, "
            "outcome, message, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const LogEntry& entry : entries) {
            query.bindValue(0, entry.timeMs != 0 ? entry.timeMs : now);
            query.bindValue(1, entry.host.isEmpty() ? thisHost() : entry.host);
            query.bindValue(2, entry.user.isEmpty() ? thisUser() : entry.user);
            // NOT NULL columns: an unset text is an empty one.
            query.bindValue(3, text(entry.frontEnd));
            query.bindValue(4, text(entry.operation));
            query.bindValue(5, text(entry.station));
            query.bindValue(6, text(entry.port));
            query.bindValue(7, text(entry.file));
            query.bindValue(8, text(entry.outcome));
            query.bindValue(9, text(entry.message));
            query.bindValue(10, bytesOf(entry.set));
            if (!query.exec()) {
                const QSqlError error = query.lastError();
                if (several)
                    QSqlQuery(connection.database()).exec(QStringLiteral("ROLLBACK"));
                return error;
            }
        }
        if (several && !query.exec(QStringLiteral("COMMIT"))) {
            const QSqlError error = query.lastError();
            QSqlQuery(connection.database()).exec(QStringLiteral("ROLLBACK"));
            return error;
        }
        return QSqlError();
    });
}

Logbook::Entries Logbook::entries(const Filter& filter) const
{
    Entries result;
    result.status = withConnection(false, [&](LogbookConnection& connection) {
        result.records.clear();
        QStringList conditions;
        QVariantList values;
        if (filter.sinceMs) {
            conditions << QStringLiteral("time_ms >= ?");
            values << *filter.sinceMs;
        }
        if (!filter.stations.isEmpty()) {
            const QString marks = placeholders(filter.stations.size());
            conditions << QStringLiteral("(station IN (%1) OR (station = '' AND port IN (%1)))")
                              .arg(marks);
            for (int twice = 0; twice < 2; ++twice)
                for (const QString& station : filter.stations)
                    values << station;
        }
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT %1 FROM entry%2 ORDER BY time_ms, id")
                          .arg(Columns, conditions.isEmpty()
                                            ? QString()
                                            : QStringLiteral(" WHERE ") +
                                                  conditions.join(QStringLiteral(" AND "))));
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values[i]);
        if (!query.exec())
            return query.lastError();

        // The set before each station's first one listed; entries before `since` hold it.
        QSqlQuery earlier(connection.database());
        const auto setBefore = [&](const LogEntry& entry) -> std::optional<ParameterSet> {
            if (!filter.sinceMs)
                return std::nullopt;
            earlier.prepare(QStringLiteral("SELECT %1 FROM entry WHERE %2 AND %3 AND (time_ms < ? "
                                           "OR (time_ms = ? AND id < ?))%4 LIMIT 1")
                                .arg(Columns,
                                     entry.station.isEmpty()
                                         ? QStringLiteral("station = '' AND port = ?")
                                         : QStringLiteral("station = ?"),
                                     IsStationSet, Newest));
            earlier.addBindValue(entry.subject());
            earlier.addBindValue(entry.timeMs);
            earlier.addBindValue(entry.timeMs);
            earlier.addBindValue(entry.id);
            if (earlier.exec() && earlier.next())
                return entryAt(earlier).set;
            return std::nullopt;
        };

        QHash<QString, ParameterSet> lastSet;
        while (query.next()) {
            Record record{entryAt(query), std::nullopt};
            if (record.entry.isStationSet()) {
                const QString subject = record.entry.subject();
                auto last = lastSet.find(subject);
                if (last == lastSet.end()) {
                    if (const std::optional<ParameterSet> before = setBefore(record.entry))
                        last = lastSet.insert(subject, *before);
                }
                if (last != lastSet.end())
                    record.changed = changedFields(*last, *record.entry.set);
                lastSet.insert(subject, *record.entry.set);
            }
            result.records.append(std::move(record));
        }
        if (query.lastError().isValid())
            return query.lastError();
        if (earlier.lastError().isValid())
            return earlier.lastError();
        return QSqlError();
    });
    if (result.status.failed())
        result.records.clear();
    return result;
}

QStringList Logbook::stations(Status* status) const
{
    QStringList names;
    const Status done = withConnection(false, [&](LogbookConnection& connection) {
        names.clear();
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral(
                "SELECT DISTINCT station FROM entry WHERE station <> '' ORDER BY station")))
            return query.lastError();
        while (query.next())
            names << query.value(0).toString();
        return query.lastError();
    });
    if (status)
        *status = done;
    return names;
}

// The newest entry of the station (offset: how many newer ones to skip) that meets condition.
Logbook::Lookup Logbook::find(const QString& station, const QString& condition,
                              const QVariantList& values, int offset) const
{
    Lookup lookup;
    lookup.status = withConnection(false, [&](LogbookConnection& connection) {
        lookup.entry.reset();
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT %1 FROM entry WHERE station = ? AND %2%3 LIMIT 1 "
                                     "OFFSET ?")
                          .arg(Columns, condition, Newest));
        query.addBindValue(station);
        for (const QVariant& value : values)
            query.addBindValue(value);
        query.addBindValue(offset);
        if (!query.exec())
            return query.lastError();
        if (query.next())
            lookup.entry = entryAt(query);
        return query.lastError();
    });
    if (lookup.status.failed())
        lookup.problem = lookup.status.message;
    return lookup;
}

Logbook::Lookup Logbook::resolve(const SetReference& reference) const
{
    const QString station = reference.station();
    const QString text = reference.text();
    if (reference.beforeDay()) {
        Lookup lookup = find(station, IsStationSet + QStringLiteral(" AND time_ms < ?"),
                             {reference.dayStartMs()});
        if (!lookup.entry && !lookup.status.failed()) {
            const Lookup any = find(station, IsStationSet, {});
            lookup.problem = any.entry
                                 ? tr("%1: the logbook holds no set of %2 from before %3")
                                       .arg(text, station,
                                            reference.day().toString(QStringLiteral("yyyy-MM-dd")))
                                 : tr("%1: the logbook holds no set of %2").arg(text, station);
        }
        return lookup;
    }
    Lookup lookup = find(station, IsStationSet, {}, reference.back());
    if (lookup.entry || lookup.status.failed())
        return lookup;
    // How far back the station's sets go, to say what may be asked for.
    qint64 count = 0;
    lookup.status = withConnection(false, [&](LogbookConnection& connection) {
        QSqlQuery query(connection.database());
        query.prepare(QStringLiteral("SELECT count(*) FROM entry WHERE station = ? AND ") +
                      IsStationSet);
        query.addBindValue(station);
        if (!query.exec() || !query.next())
            return query.lastError();
        count = query.value(0).toLongLong();
        return QSqlError();
    });
    if (lookup.status.failed())
        lookup.problem = lookup.status.message;
    else if (count == 0)
        lookup.problem = tr("%1: the logbook holds no set of %2").arg(text, station);
    else if (count == 1)
        lookup.problem =
            tr("%1: the logbook holds only one set of %2, %2@latest").arg(text, station);
    else
        lookup.problem = tr("%1: the logbook does not go back that far; the oldest set of %2 is "
                            "%2@-%3")
                             .arg(text, station)
                             .arg(count - 1);
    return lookup;
}

Logbook::Lookup Logbook::resolve(const QString& reference) const
{
    QString problem;
    const std::optional<SetReference> parsed = SetReference::parse(reference, problem);
    if (!parsed) {
        Lookup lookup;
        lookup.problem = problem;
        return lookup;
    }
    return resolve(*parsed);
}

Logbook::Lookup Logbook::lastWritten(const QString& station) const
{
    Lookup lookup =
        find(station,
             QStringLiteral("operation = 'write' AND outcome = 'ok' AND bytes IS NOT NULL"), {});
    if (!lookup.entry && !lookup.status.failed())
        lookup.problem = tr("The logbook holds no successful write to %1.").arg(station);
    return lookup;
}

Logbook::Lookup Logbook::beforeLastWrite(const QString& station) const
{
    const Lookup write = find(station, QStringLiteral("operation = 'write' AND outcome <> ?"),
                              {QString(LogOutcome::StoppedNothingSent)});
    if (!write.entry) {
        Lookup lookup = write;
        if (!write.status.failed())
            lookup.problem = tr("The logbook holds no write to %1.").arg(station);
        return lookup;
    }
    Lookup lookup = find(
        station, IsStationSet + QStringLiteral(" AND (time_ms < ? OR (time_ms = ? AND id < ?))"),
        {write.entry->timeMs, write.entry->timeMs, write.entry->id});
    lookup.write = write.entry;
    if (write.status.kind == Status::Kind::SetAside && lookup.status.kind == Status::Kind::Done)
        lookup.status = write.status;
    if (!lookup.entry && !lookup.status.failed())
        lookup.problem = tr("The logbook holds no set of %1 from before its write of %2.")
                             .arg(station, timeText(write.entry->timeMs));
    return lookup;
}
