#pragma once

#include "Logbook.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class LogbookConnection;

// While transfers run on stations, the team's logbook knows who has them: the program holds a
// PostgreSQL advisory lock per station for the transfers' length, on one connection of its
// own (a fleet takes all its stations at once), and writes who and where beside each (table
// station_use). A second PC that comes for such a station is refused before anything is sent,
// told "lake is in use by anna on office-pc since 19:02". A lock dies with its session, so a
// PC that crashed or lost the network holds nothing; its row is then taken over. A file
// logbook (one PC's) and a server that cannot be reached claim nothing and refuse nothing:
// the transfers never wait on the team.
//
// Made and destroyed on one thread.
class StationUse
{
    Q_DECLARE_TR_FUNCTIONS(StationUse)

public:
    struct Target
    {
        QString station;  // its name in the book
        QString identity; // its port's (PortIdentity), for a port without a station
    };

    StationUse(const Logbook& logbook, const QList<Target>& targets);
    StationUse(const Logbook& logbook, const QString& station, const QString& identity)
        : StationUse(logbook, QList<Target>{{station, identity}})
    {
    }
    ~StationUse();
    StationUse(const StationUse&) = delete;
    StationUse& operator=(const StationUse&) = delete;

    // Empty when the transfer to targets[index] may go on; else whom the station is in use by.
    QString refusal(qsizetype index = 0) const { return m_refusals.value(index); }

private:
    std::unique_ptr<LogbookConnection> m_connection;
    QStringList m_held; // the keys of the stations held
    QStringList m_refusals;
};
