#pragma once

#include "LogEntry.h"
#include "ParameterSet.h"
#include "SetReference.h"
#include "TransferResult.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <optional>

class Logbook;
class QTextStream;
class Recorder;

// `nuvctl restore` and `nuvctl undo`: a station given back a set of the logbook. restore puts
// back the set it should hold, its last recorded successful write (or the set --to names);
// undo puts back what it held before its last write. Both read the station first, send nothing
// when it holds the set already, show the fields that would change (held -> sent) and the
// entry the set comes from, and send only when the operator says so: asked on a terminal,
// --yes elsewhere. A set the NUV cannot take goes only with --force.
class RestoreCommands
{
    Q_DECLARE_TR_FUNCTIONS(RestoreCommands)

public:
    enum class Kind
    {
        Restore,
        Undo,
    };
    struct Request
    {
        Kind kind = Kind::Restore;
        QString station;                // its name in the book
        QString port;                   // its port in the book now
        std::optional<SetReference> to; // restore --to
        bool yes = false;
        bool force = false;
    };
    // What the command does with the station, from the front end.
    struct Seams
    {
        // A read or a write on the station's port; its end already said unless it succeeded.
        std::function<TransferResult(ParameterSet&, TransferResult::Operation)> transfer;
        // Records a transfer at once. file: where the set came from.
        std::function<void(const TransferResult&, const std::optional<ParameterSet>&,
                           const QString& file)>
            record;
        // Asks the operator; nullopt when there is nobody to ask (no terminal).
        std::function<std::optional<bool>(const QString& question)> ask;
    };

    RestoreCommands(QTextStream& out, QTextStream& err, const Logbook& logbook,
                    const Recorder& recorder);

    // The exit status: 0 sent (or held already), 1 the device failed, 2 nothing to send,
    // refused, or not confirmed.
    int run(const Request& request, const Seams& seams);

    // "written on 2026-03-01T08:00:00.000Z by op@pc (nuvctl), entry 12": whose a set is.
    static QString provenance(const LogEntry& entry);

private:
    QTextStream& m_out;
    QTextStream& m_err;
    const Logbook& m_logbook;
    const Recorder& m_recorder;
};
