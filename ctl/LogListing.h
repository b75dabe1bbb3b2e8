#pragma once

#include "HistoryFolding.h"
#include "Logbook.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <optional>

class QTextStream;

// `nuvctl log`: the logbook's lines newest first (by the order of recording), printed as they
// are read, a page at a time (a long logbook is never held in memory), or as JSON. A line
// holds, separated by tabs, the time (UTC), the station (its port when it has no name in the
// book; the file of a load or save), its index NAME@-N for a set of a station, the operation,
// the outcome, the program, user@host, and then what changed: for a set of a station the
// fields that differ from its set before ("first set" for its first one; old -> new with
// --fields), for other entries what the operator was told, in the reader's words. Reads that
// found the station unchanged fold into one line with their count, unless told otherwise. A
// damaged entry says so and why, and an entry whose time lies before the one of the entry
// recorded before it says that the PC's clock went back. Entries kept on this PC that the
// logbook has not taken yet come first, marked as not yet sent.
class LogListing
{
    Q_DECLARE_TR_FUNCTIONS(LogListing)

public:
    struct Options
    {
        HistoryFolding::Reads reads = HistoryFolding::Reads::Folded;
        std::optional<qint64> newest; // -n: at most this many lines
        bool fields = false;          // old -> new values
        bool json = false;
        // Entries not yet in the logbook (kept on this PC), newest first, and what marks
        // them: listed before the logbook's own, as they were recorded after all of them.
        QList<LogEntry> waiting;
        QString waitingMark;
    };

    explicit LogListing(QTextStream& out);

    // Prints what selection selects; the logbook's status.
    Logbook::Status print(const Logbook& logbook, const Logbook::Selection& selection,
                          const Options& options);
    // How many entries the logbook read for the last print.
    qint64 rowsRead() const { return m_rowsRead; }

    // The line as `--json` prints it; its keys never change.
    static QJsonObject json(const HistoryLine& line);

private:
    void line(const HistoryLine& line, bool fields);
    void waitingLine(const LogEntry& entry, const QString& mark);
    // The line's columns, one buffer kept from line to line.
    void write(const LogEntry& e, const QString& index, const QString& what);

    QTextStream& m_out;
    QString m_firstSet;
    QString m_noChange;
    QString m_changed;
    QString m_damaged;
    QString m_wentBack;
    QString m_line;
    qint64 m_rowsRead = 0;
};
