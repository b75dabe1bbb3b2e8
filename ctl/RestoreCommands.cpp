#include "RestoreCommands.h"

#include "ExitStatus.h"
#include "Logbook.h"
#include "ParameterReport.h"
#include "Recorder.h"
#include "SendableSet.h"

#include <QTextStream>

RestoreCommands::RestoreCommands(QTextStream& out, QTextStream& err, const Logbook& logbook,
                                 const Recorder& recorder)
    : m_out(out), m_err(err), m_logbook(logbook), m_recorder(recorder)
{
}

QString RestoreCommands::provenance(const LogEntry& entry)
{
    const QString what = entry.operation == LogOperation::Write ? tr("written") : tr("read");
    return tr("%1 on %2 by %3@%4 (%5), entry %6")
        .arg(what, entry.timeText(), entry.user, entry.host, entry.frontEnd)
        .arg(entry.id);
}

int RestoreCommands::run(const Request& request, const Seams& seams)
{
    const QString& name = request.station;
    const auto refuse = [&](const QString& text) {
        m_err << text << '\n' << Qt::flush;
        return int(ExitStatus::UsageError);
    };

    // Where the set comes from, and what the command calls it.
    Logbook::Lookup lookup;
    QString source;
    QString intro;
    if (request.to) {
        lookup = m_logbook.resolve(*request.to);
        source = request.to->text();
    } else if (request.kind == Kind::Restore) {
        lookup = m_logbook.lastWritten(name);
        source = name + QStringLiteral("@written");
    } else {
        lookup = m_logbook.beforeLastWrite(name);
    }
    if (!lookup.entry)
        return refuse(QStringLiteral("nuvctl: ") + lookup.problem);
    m_recorder.tell(lookup.status); // a damaged logbook set aside on the way
    const LogEntry& entry = *lookup.entry;
    if (source.isEmpty())
        source = QStringLiteral("%1@%2").arg(name, entry.timeText());
    if (request.to)
        intro = tr("%1: the set %2, %3.").arg(name, source, provenance(entry));
    else if (request.kind == Kind::Restore)
        intro = tr("%1: the set it should hold, %2.").arg(name, provenance(entry));
    else
        intro = tr("%1: the set it held before its last write (%2), %3.")
                    .arg(name, lookup.write->timeText(), provenance(entry));
    const ParameterSet wanted = *entry.set;

    if (!request.force) {
        const QString refusal = SendableSet::refusal(wanted, name);
        if (!refusal.isEmpty())
            return refuse(QStringLiteral("nuvctl: ") + intro + u'\n' + refusal);
    }

    // What it holds now: the fields that would change, and whether anything would.
    ParameterSet held{};
    const TransferResult read = seams.transfer(held, TransferResult::Operation::Read);
    seams.record(read, held, {});
    if (!read.succeeded()) {
        m_err << tr("%1 could not be read, so nothing was sent.").arg(name) << '\n' << Qt::flush;
        return ExitStatus::of(read);
    }
    m_out << intro << '\n';
    if (!entry.port.isEmpty() && entry.port != request.port)
        m_out << tr("%1 was on %2 then; its port is %3 now.").arg(name, entry.port, request.port)
              << '\n';
    if (held == wanted) {
        m_out << tr("%1 holds that set already; nothing was sent.").arg(name) << '\n' << Qt::flush;
        return ExitStatus::Ok;
    }
    for (const QString& line : ParameterReport::differences(held, wanted))
        m_out << "  " << line << '\n';
    m_out << Qt::flush;

    if (!request.yes) {
        const std::optional<bool> answer = seams.ask(tr("Send it to %1?").arg(name));
        if (!answer)
            return refuse(QStringLiteral("nuvctl: ") +
                          tr("%1 sends only when told to: give --yes to send without being "
                             "asked. Nothing was sent.")
                              .arg(request.kind == Kind::Restore ? QStringLiteral("restore")
                                                                 : QStringLiteral("undo")));
        if (!*answer) {
            m_out << tr("Nothing was sent.") << '\n' << Qt::flush;
            return ExitStatus::UsageError;
        }
    }

    ParameterSet sent = wanted;
    const TransferResult write = seams.transfer(sent, TransferResult::Operation::Write);
    seams.record(write, sent, source);
    if (!write.succeeded())
        return ExitStatus::of(write);
    m_out << write.text() << '\n' << Qt::flush;
    return ExitStatus::Ok;
}
