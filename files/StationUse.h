#pragma once

#include "Logbook.h"

#include <QCoreApplication>
#include <QString>
#include <memory>

class LogbookConnection;

// While a transfer runs on a station, the team's logbook knows who has it: the transfer holds
// a PostgreSQL advisory lock on the station for its length, on a connection of its own, and
// writes who and where beside it (table station_use). A second PC that comes for the same
// station is refused before anything is sent, told "lake is in use by anna on office-pc since
// 19:02". A lock dies with its session, so a PC that crashed or lost the network holds
// nothing; its row is then taken over. A file logbook (one PC's) and a server that cannot be
// reached claim nothing and refuse nothing: the transfer never waits on the team.
//
// Made and destroyed on the thread of the transfer.
class StationUse
{
    Q_DECLARE_TR_FUNCTIONS(StationUse)

public:
    // station: its name in the book; identity: its port's (PortIdentity), for a port without
    // a station.
    StationUse(const Logbook& logbook, const QString& station, const QString& identity);
    ~StationUse();
    StationUse(const StationUse&) = delete;
    StationUse& operator=(const StationUse&) = delete;

    // Empty when the transfer may go on; else whom the station is in use by.
    QString refusal() const { return m_refusal; }

private:
    std::unique_ptr<LogbookConnection> m_connection;
    QString m_key;
    QString m_refusal;
    bool m_held = false;
};
