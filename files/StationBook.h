#pragma once

#include "IniText.h"
#include "RegularFile.h"
#include "Station.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The station book both front ends share: a text file a person may write, one section per
// station,
//
//     ; the stations of the north array
//     [north]
//     port=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0
//     note=roof hut; key at the office
//
// kept in the user's configuration folder ($XDG_CONFIG_HOME/NUV_Ini/stations.ini). Values
// are taken literally to the end of the line (IniText). Whatever cannot be used (a broken
// line, an unknown key, a station without a port or with a name that is not one) is
// reported with its line number and left in the file exactly as written: a save changes
// only the lines of the stations that were edited, added or removed, so comments, blank
// lines, unknown keys and the order of everything survive. A save replaces the file
// atomically and only when it still holds what was read, so two programs editing the book
// cannot undo each other's changes.
class StationBook
{
public:
    // The book of this user, from QStandardPaths' configuration location.
    static QString defaultPath();

    explicit StationBook(QString path = defaultPath());

    QString path() const { return m_path; }

    // Reads the file; a missing file is an empty book. problems() then lists what is not used.
    void load();
    // False when the file is there but could not be read at all (not a regular file, too
    // large, not ours to read): the book is then empty, and a save is refused.
    bool readable() const { return m_fileProblem.isEmpty(); }

    // Writes the stations; false when it cannot, with saveProblem() saying why. Refused, and
    // changedMeanwhile() true, when the file no longer holds what load() read (or, never
    // loaded, when there is a file): load again and redo the edit.
    bool save();
    bool changedMeanwhile() const { return m_changedMeanwhile; }
    QString saveProblem() const { return m_saveProblem; }

    // In the order of the file.
    QList<Station> stations() const { return m_stations; }
    // nullptr when no station has that name.
    const Station* find(const QString& name) const;

    // A station as an editor holds it: formerName is the name it had in the book when read,
    // empty for a new one.
    struct Row
    {
        QString formerName;
        Station station;
        bool operator==(const Row&) const = default;
    };
    // Makes the book hold exactly these stations (checked with check() beforehand): a row
    // with a formerName edits that station where it stands (a rename too), a station
    // without a row is removed, new rows go to the end. Lines that are not stations' are
    // never touched.
    void setRows(const QList<Row>& rows);
    // The same with every station keeping its name.
    void setStations(const QList<Station>& stations);
    // The rows of an editor that read stations `before`, moved onto the book as it is now:
    // what the rows changed (added, removed, edited) wins; every other change made meanwhile
    // stays.
    QList<Row> carryOver(const QList<Station>& before, const QList<Row>& edited) const;

    // "FILE:LINE: what is wrong", one for each line or station not used, in the file's
    // order; or "FILE: why it cannot be read".
    QStringList problems() const { return m_problems; }
    // Names of the sections that are in the file but not among stations().
    QStringList unusedNames() const { return m_unused.keys(); }

    // What a name given for a port (nuvctl -p) stands for: a station of the book, else a
    // port-like name (PortLikeName), else nothing, with a problem that names the book.
    struct Resolution
    {
        enum class Kind
        {
            Station,
            Port,
            Unknown
        };
        Kind kind = Kind::Unknown;
        QString name; // the station's name, or one made from the port (nameForPort)
        QString port;
        QString problem;
    };
    Resolution resolve(const QString& name) const;

    // Why station cannot join others (its own old entry left out), or empty when it can.
    static QString check(const Station& station, const QList<Station>& others);
    // Why port cannot be a station's new port (it would not be taken for a port), or empty.
    static QString checkPort(const QString& port);
    // A name that is safe as a file name, for a port that is not in the book: a device's
    // file name, or a network port's host and port ("host_4001").
    static QString nameForPort(const QString& port);

private:
    struct Section
    {
        qsizetype header = -1;
        qsizetype port = -1;
        qsizetype note = -1;
    };
    void interpret();
    void removeSection(qsizetype header);

    QString m_path;
    IniText m_text;
    RegularFile::Base m_base{RegularFile::Base::Kind::Nothing, {}};
    QString m_fileProblem;
    QList<Station> m_stations;
    QList<Section> m_sections;        // where each of m_stations stands
    QHash<QString, QString> m_unused; // name -> why
    QStringList m_problems;
    bool m_changedMeanwhile = false;
    QString m_saveProblem;
};
