#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// A parameter set named by its place in the logbook instead of by a file, taken wherever a
// file is:
//
//     north@latest      the latest set of station north (read from it or written to it)
//     north@written     the set last written to north successfully: what it should hold
//     north@-2          the second set before the latest
//     north@2026-03-01  the last set before that day began (UTC)
//
// An argument of this form is always a reference, even when a file of that name exists, so a
// command never depends on what happens to lie in the current folder; "./north@latest" names
// such a file. Station names are made of letters, digits, '-', '_' and '.', so a path with a
// '/' is never a reference.
class SetReference
{
    Q_DECLARE_TR_FUNCTIONS(SetReference)

public:
    // Whether text has the form of a reference: NAME@latest, NAME@written, NAME@-DIGITS or
    // NAME@DDDD-DD-DD (even an impossible date, which parse then refuses).
    static bool isReference(QStringView text);
    // The reference text names. nullopt, with problem set, when it is not one or names no
    // possible set (a date the calendar does not have, a count too large).
    static std::optional<SetReference> parse(const QString& text, QString& problem);
    // The same with the station and the WHEN given apart (latest, written, -N or YYYY-MM-DD).
    static std::optional<SetReference> parse(const QString& station, const QString& when,
                                             QString& problem);

    QString station() const { return m_station; }
    // Whether it names the last successful write (NAME@written).
    bool written() const { return m_written; }
    // How many sets before the latest one (0: the latest); only when beforeDay() and written()
    // are false.
    int back() const { return m_back; }
    // Whether the reference asks for the last set before a day; day() is that day.
    bool beforeDay() const { return m_day.isValid(); }
    QDate day() const { return m_day; }
    // The first millisecond of day() in UTC, since 1970.
    qint64 dayStartMs() const;
    // As it is written: north@-2.
    QString text() const;

    bool operator==(const SetReference&) const = default;

private:
    QString m_station;
    int m_back = 0;
    QDate m_day;
    bool m_written = false;
};
