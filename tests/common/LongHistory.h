#pragma once

#include "LogEntry.h"
#include "Logbook.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// A long logbook made through the program's own recording, in transactions of many entries
// each: as a station read every few minutes for years leaves it. Of every ten entries of a
// station: a write that changes one field (the fourth), a clock set (the seventh), a read the
// station did not answer (the ninth), the others reads that found the station as it was.
// Station s is named "station<s>"; entries are a minute apart, the newest a minute ago.
inline bool recordHistory(const Logbook& logbook, qint64 count, int stations, qint64 startMs)
{
    constexpr qint64 Chunk = 50000;
    QList<ParameterSet> held(stations);
    for (int s = 0; s < stations; ++s)
        held[s].fill(std::uint8_t(s));
    QList<LogEntry> entries;
    entries.reserve(Chunk);
    for (qint64 i = 0; i < count; ++i) {
        const int s = int(i % stations);
        ParameterSet& set = held[s];
        LogEntry entry;
        entry.timeMs = startMs + i * 60000;
        entry.host = QStringLiteral("observatory-pc");
        entry.user = QStringLiteral("operator");
        entry.frontEnd = LogFrontEnd::Nuvctl;
        entry.station = QStringLiteral("station%1").arg(s);
        entry.port = QStringLiteral("rfc2217://10.2.0.%1:4001").arg(s);
        entry.outcome = LogOutcome::Ok;
        entry.said = QStringList();
        switch (i / stations % 10) {
        case 3:
            set[std::size_t(20 + i % 18)] ^= 1;
            entry.operation = LogOperation::Write;
            entry.set = set;
            break;
        case 6:
            entry.operation = LogOperation::Clock;
            entry.said = QStringList{LogSaid::ClockUtc.toString(),
                                     entry.time().toString("yyyy-MM-dd HH:mm:ss")};
            break;
        case 8:
            entry.operation = LogOperation::Read;
            entry.outcome = LogOutcome::NoAnswer;
            break;
        default:
            entry.operation = LogOperation::Read;
            entry.set = set;
        }
        entries.append(std::move(entry));
        if (entries.size() == Chunk || i + 1 == count) {
            if (logbook.record(entries).failed())
                return false;
            entries.clear();
        }
    }
    return true;
}

// The same for a million entries in a few seconds: the first ones recorded, the rest copies
// of them made by the database, later and in the same order (the logbook's own statements
// would take ten).
inline bool fillLongHistory(const Logbook& logbook, qint64 count, int stations = 1)
{
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch() - count * 60000;
    const qint64 first = std::min<qint64>(count, 10000LL * stations);
    if (!recordHistory(logbook, first, stations, startMs))
        return false;
    bool done = true;
    {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("long history"));
        database.setDatabaseName(logbook.path());
        QSqlQuery query(database);
        done = database.open() && query.exec(QStringLiteral("BEGIN"));
        for (qint64 have = first; done && have < count;) {
            const qint64 more = std::min(have, count - have);
            done = query.exec(
                QStringLiteral("INSERT INTO entry (time_ms, host, user, front_end, operation, "
                               "station, port, file, outcome, message, bytes, said) SELECT "
                               "time_ms + %1, host, user, front_end, operation, station, port, "
                               "file, outcome, message, bytes, said FROM entry WHERE id <= %2 "
                               "ORDER BY id")
                    .arg(have * 60000)
                    .arg(more));
            have += more;
        }
        done = done && query.exec(QStringLiteral("COMMIT"));
        if (!done)
            qWarning("%s", qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("long history"));
    return done;
}
