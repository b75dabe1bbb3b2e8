#pragma once

#include "Station.h"

#include <QList>
#include <QString>
#include <QStringList>

// The station book both front ends share: one INI file a person may edit, one section per
// station,
//
//     [north]
//     port=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0
//     note=roof hut
//
// kept in the user's configuration folder ($XDG_CONFIG_HOME/NUV_Ini/stations.ini). A broken
// line never stops a program: it is reported with its number and skipped (a broken section
// header skips its whole section); everything else is used.
class StationBook
{
public:
    // The book of this user, from QStandardPaths' configuration location.
    static QString defaultPath();

    explicit StationBook(QString path = defaultPath());

    QString path() const { return m_path; }

    // Reads the file; a missing file is an empty book. problems() then lists what was skipped.
    void load();
    // Writes every station (comments in the file are not kept); false when it cannot.
    bool save();

    // Sorted by name.
    QList<Station> stations() const { return m_stations; }
    void setStations(QList<Station> stations);
    // nullptr when no station has that name.
    const Station* find(const QString& name) const;

    // "FILE:LINE: what is wrong", one per skipped line or station.
    QStringList problems() const { return m_problems; }

    // Why station cannot join others (its own old entry left out), or empty when it can.
    static QString check(const Station& station, const QList<Station>& others);
    // A name that is safe as a file name, for a port that is not in the book: a device's
    // file name, or a network port's host and port ("host_4001").
    static QString nameForPort(const QString& port);

private:
    QString m_path;
    QList<Station> m_stations;
    QStringList m_problems;
};
