#include "StationUse.h"

#include "LogbookConnection.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

QString loginName()
{
    passwd entry = {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(::geteuid());
}

// The advisory lock's key for a station: one 64-bit number of the server's own hash.
const QString LockKey = QStringLiteral("pg_try_advisory_lock(hashtextextended('NUV_Ini station ' "
                                       "|| CAST(? AS text), 0))");

QString keyOf(const StationUse::Target& target)
{
    return !target.station.isEmpty() ? QStringLiteral("station:") + target.station
                                     : QStringLiteral("port:") + target.identity;
}

} // namespace

StationUse::StationUse(const Logbook& logbook, const QList<Target>& targets)
{
    m_refusals.resize(targets.size());
    QStringList keys;
    for (const Target& target : targets)
        if (!target.station.isEmpty() || !target.identity.isEmpty())
            keys << keyOf(target);
    keys.removeDuplicates();
    if (!logbook.location().isServer() || keys.isEmpty())
        return;
    m_connection = std::make_unique<LogbookConnection>(logbook.location(), true);
    if (m_connection->state() != LogbookConnection::State::Open) {
        m_connection.reset();
        return;
    }
    // All at once: one statement, whatever the number of stations.
    QSqlQuery query(m_connection->database());
    QStringList locks;
    for (qsizetype i = 0; i < keys.size(); ++i)
        locks << LockKey;
    query.prepare(QStringLiteral("SELECT ") + locks.join(u", "));
    for (const QString& key : keys)
        query.addBindValue(key);
    if (!query.exec() || !query.next()) {
        m_connection.reset();
        return;
    }
    QStringList taken;
    for (qsizetype i = 0; i < keys.size(); ++i)
        (query.value(int(i)).toBool() ? m_held : taken) << keys[i];
    query.finish();

    if (!m_held.isEmpty()) {
        QStringList rows;
        for (qsizetype i = 0; i < m_held.size(); ++i)
            rows << QStringLiteral("(?, ?, ?, ?)");
        query.prepare(QStringLiteral("INSERT INTO station_use (identity, \"user\", host, since_ms) "
                                     "VALUES %1 ON CONFLICT (identity) DO UPDATE SET "
                                     "\"user\" = excluded.\"user\", host = excluded.host, "
                                     "since_ms = excluded.since_ms")
                          .arg(rows.join(u", ")));
        const QString user = loginName();
        const QString host = QSysInfo::machineHostName();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const QString& key : m_held) {
            query.addBindValue(key);
            query.addBindValue(user);
            query.addBindValue(host);
            query.addBindValue(now);
        }
        query.exec();
    }
    if (taken.isEmpty())
        return;
    // Held by other sessions: say whose.
    QHash<QString, QString> holders;
    QStringList marks;
    for (qsizetype i = 0; i < taken.size(); ++i)
        marks << QStringLiteral("?");
    query.prepare(QStringLiteral("SELECT identity, \"user\", host, since_ms FROM station_use "
                                 "WHERE identity IN (%1)")
                      .arg(marks.join(u", ")));
    for (const QString& key : taken)
        query.addBindValue(key);
    if (query.exec()) {
        while (query.next()) {
            const QString since = QDateTime::fromMSecsSinceEpoch(query.value(3).toLongLong())
                                      .toLocalTime()
                                      .toString(QStringLiteral("HH:mm"));
            holders.insert(query.value(0).toString(),
                           tr("%1 on %2 since %3")
                               .arg(query.value(1).toString(), query.value(2).toString(), since));
        }
    }
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString key = keyOf(targets[i]);
        if (!taken.contains(key))
            continue;
        const QString name =
            targets[i].station.isEmpty() ? targets[i].identity : targets[i].station;
        const auto holder = holders.constFind(key);
        m_refusals[i] = holder != holders.constEnd()
                            ? tr("%1 is in use by %2").arg(name, *holder)
                            : tr("%1 is in use by another PC of the team").arg(name);
    }
}

StationUse::~StationUse()
{
    if (!m_connection)
        return;
    if (!m_held.isEmpty()) {
        QSqlQuery query(m_connection->database());
        QStringList marks;
        for (qsizetype i = 0; i < m_held.size(); ++i)
            marks << QStringLiteral("?");
        query.prepare(QStringLiteral("DELETE FROM station_use WHERE identity IN (%1)")
                          .arg(marks.join(u", ")));
        for (const QString& key : m_held)
            query.addBindValue(key);
        query.exec();
    }
    // Closing the session ends its locks.
    m_connection.reset();
}
