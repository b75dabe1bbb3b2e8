#pragma once

#include "StationBook.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QTextStream;

// `nuvctl stations`: the station book listed, and a station added, removed or renamed,
// through the book's own reader and writer, so everything else in the file (comments, lines
// it cannot use, other stations) stays exactly as written. An edit is written only while the
// file still holds what was read; when another program changed it meanwhile, the book is
// read again and the edit made anew.
class StationsCommand
{
    Q_DECLARE_TR_FUNCTIONS(StationsCommand)

public:
    // usage: says a problem with the arguments and returns its exit status.
    StationsCommand(StationBook& book, QTextStream& out, QTextStream& err,
                    std::function<int(const QString&)> usage);

    // arguments: those after "stations" (none: the list); note: --note, when given.
    int run(const QStringList& arguments, const std::optional<QString>& note);

    static constexpr int Attempts = 3;
    // Called between an edit's read and its save (tests: another program's write meanwhile).
    std::function<void()> beforeSave;

private:
    int list();
    int add(const QString& name, const QString& port, const QString& note);
    int remove(const QString& name);
    int rename(const QString& from, const QString& to);
    // Makes edit on the book as read (it returns a problem, or empty) and saves; again on the
    // book as it is now when the file changed meanwhile.
    int change(const std::function<QString(QList<StationBook::Row>& rows)>& edit);
    // Reads the book, its problems said; false when it cannot be read at all.
    bool load();
    // Names taken in the book: its stations' and those of its sections it cannot use.
    QList<Station> taken(const QString& leaving = {}) const;
    int fileProblem(const QString& problem);

    StationBook& m_book;
    QTextStream& m_out;
    QTextStream& m_err;
    std::function<int(const QString&)> m_usage;
};
