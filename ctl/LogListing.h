#pragma once

#include "Logbook.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

class QTextStream;

// `nuvctl log`: the logbook's entries in the order they were recorded, one line each as they are
// read (a long logbook is never held in memory), or as JSON. A line holds, separated by tabs, the
// time (UTC), the station (its port when it has no name in the book; the file of a load or save),
// the operation, the outcome, the program, user@host, and then what changed: for a set of a
// station the fields that differ from its set before ("first set" for its first one), for
// other entries the words the operator was shown; a damaged entry says so and why, and an
// entry whose time lies before the one above it says that the PC's clock went back.
class LogListing
{
    Q_DECLARE_TR_FUNCTIONS(LogListing)

public:
    explicit LogListing(QTextStream& out);

    // Prints what filter selects; the logbook's status (nothing printed from a damaged one).
    Logbook::Status print(const Logbook& logbook, const Logbook::Filter& filter, bool asJson);

    // The entry as `--json` prints it; its keys never change.
    static QJsonObject json(const Logbook::Record& record);

private:
    void line(const Logbook::Record& record);

    QTextStream& m_out;
    QString m_firstSet;
    QString m_noChange;
    QString m_changed;
    QString m_damaged;
    QString m_wentBack;
    QString m_line;
};
