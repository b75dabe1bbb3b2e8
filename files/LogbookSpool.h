#pragma once

#include "LogEntry.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <functional>

// Entries a logbook could not take when they were made (another program held it past the
// busy time-out, its folder or its server could not be reached, its disk was full), kept on
// this PC until it can: never dropped, replayed in the order they were kept, and recorded
// exactly once however often they are sent, as each carries its uuid.
//
// The spool is a small SQLite file of its own (for a file logbook beside it, PATH.spool),
// written with synchronous=FULL so what it holds survives a crash of the program and of the
// PC. One file may hold entries for several logbooks: each is kept under its target (a file's
// path, a server's address), and only the target's own are replayed. Like the logbook, every
// call opens a connection of its own, so any thread of any program may call at any time; two
// programs replaying at once both send, and the uuid makes it once.
class LogbookSpool
{
    Q_DECLARE_TR_FUNCTIONS(LogbookSpool)

public:
    // The spool beside a logbook file.
    static QString pathBeside(const QString& logbookPath);

    // path: the spool's file; target: the logbook its entries are bound for.
    LogbookSpool(QString path, QString target);

    QString path() const { return m_path; }
    QString target() const { return m_target; }

    // Adds entries after those kept already, all or none; false with problem set when they
    // could not be kept either. Entries without a uuid get one here.
    bool keep(const QList<LogEntry>& entries, QString* problem = nullptr) const;
    // How many entries wait for the target; 0 when there is no spool. -1 with problem set
    // when the spool cannot be read.
    qsizetype waiting(QString* problem = nullptr) const;

    // What became of a replay.
    struct Replay
    {
        qsizetype sent = 0;   // recorded (or found recorded already) and forgotten here
        qsizetype left = 0;   // still kept
        QString problem;      // why it stopped: the spool could not be read or changed
        bool stopped = false; // deliver refused a batch; the rest waits
    };
    // Hands the target's entries to deliver, oldest first, in batches of at most batchSize;
    // each batch deliver takes (returns true) is forgotten here, and the first it refuses
    // ends the replay with that batch and the rest still kept. Cheap when nothing is kept.
    Replay replay(const std::function<bool(const QList<LogEntry>&)>& deliver,
                  int batchSize = 500) const;

private:
    QString m_path;
    QString m_target;
};
