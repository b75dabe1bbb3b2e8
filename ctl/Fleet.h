#pragma once

#include "LogEntry.h"
#include "TransferResult.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class StationBook;

// Several stations at once: each on a thread of its own with a link of its own, the results
// collected and reported together once all have ended.
class Fleet
{
public:
    struct Target
    {
        QString name; // the station's name, or one made from a port that is not in the book
        QString port;
        QString station; // the station's name; empty for a port that is not in the book
    };
    struct Result
    {
        QString name;
        QString port;
        int status = 0; // nuvctl's exit status for this station
        QString text;   // what happened, in the window's words
        double seconds = 0;
        // What the logbook keeps of the station's transfer, recorded as the station ends, before
        // any other station's end is waited for. None when its operation is empty.
        LogEntry entry;
        bool recorded = false; // whether the logbook took it (or keeps it on this PC)
    };
    // The work on one station, on its thread; returns its status and text.
    using Job = std::function<void(const Target&, Result&)>;

    // The stations that -p (a station's name, or else a port-like name) and --all name, in
    // that order. Empty with problem set when a name is neither (StationBook::resolve) or
    // when they cannot be used together (the same name twice, or one device twice: two
    // names of it, a station and its port, two stations on one port).
    static QList<Target> targets(const QStringList& ports, bool all, const StationBook& book,
                                 QString& problem);

    // What is said of two names of one device in one command.
    static QString namedTwiceText(const QString& first, const QString& second);

    // What a station's transfer is reported as: its text, or that its port was held by
    // another name of this command.
    static QString text(const TransferResult& end, const Target& target);

    // Runs job for every target in parallel and waits for all of them.
    static QList<Result> run(const QList<Target>& targets, const Job& job);

    // One line per station: name, result, time taken (tab-separated).
    static QString lines(const QList<Result>& results);
    static QJsonArray json(const QList<Result>& results);
    // Ok when every station succeeded; Stopped when any was stopped; else the worst other
    // status (ExitStatus.h).
    static int exitStatus(const QList<Result>& results);
};
