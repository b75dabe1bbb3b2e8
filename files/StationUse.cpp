#include "StationUse.h"

#include "LogbookConnection.h"

#include <QDateTime>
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
const QString LockKey = QStringLiteral("hashtextextended('NUV_Ini station ' || CAST(? AS text), 0)");

} // namespace

StationUse::StationUse(const Logbook& logbook, const QString& station, const QString& identity)
    : m_key(!station.isEmpty() ? QStringLiteral("station:") + station
                               : QStringLiteral("port:") + identity)
{
    if (!logbook.location().isServer() || (station.isEmpty() && identity.isEmpty()))
        return;
    m_connection = std::make_unique<LogbookConnection>(logbook.location(), true);
    if (m_connection->state() != LogbookConnection::State::Open) {
        m_connection.reset();
        return;
    }
    QSqlQuery query(m_connection->database());
    query.prepare(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(LockKey));
    query.addBindValue(m_key);
    if (!query.exec() || !query.next()) {
        m_connection.reset();
        return;
    }
    m_held = query.value(0).toBool();
    query.finish();
    if (m_held) {
        query.prepare(QStringLiteral("INSERT INTO station_use (identity, \"user\", host, since_ms) "
                                     "VALUES (?, ?, ?, ?) ON CONFLICT (identity) DO UPDATE SET "
                                     "\"user\" = excluded.\"user\", host = excluded.host, "
                                     "since_ms = excluded.since_ms"));
        query.addBindValue(m_key);
        query.addBindValue(loginName());
        query.addBindValue(QSysInfo::machineHostName());
        query.addBindValue(QDateTime::currentMSecsSinceEpoch());
        query.exec();
        return;
    }
    // Another session holds it: say whose.
    query.prepare(
        QStringLiteral("SELECT \"user\", host, since_ms FROM station_use WHERE identity = ?"));
    query.addBindValue(m_key);
    const QString name = station.isEmpty() ? identity : station;
    if (query.exec() && query.next()) {
        const QString since = QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong())
                                  .toLocalTime()
                                  .toString(QStringLiteral("HH:mm"));
        m_refusal = tr("%1 is in use by %2 on %3 since %4")
                        .arg(name, query.value(0).toString(), query.value(1).toString(), since);
    } else {
        m_refusal = tr("%1 is in use by another PC of the team").arg(name);
    }
    m_connection.reset();
}

StationUse::~StationUse()
{
    if (!m_connection)
        return;
    if (m_held) {
        QSqlQuery query(m_connection->database());
        query.prepare(QStringLiteral("DELETE FROM station_use WHERE identity = ?"));
        query.addBindValue(m_key);
        query.exec();
        query.prepare(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(LockKey));
        query.addBindValue(m_key);
        query.exec();
    }
    m_connection.reset();
}
