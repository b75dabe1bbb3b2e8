#include "LogCommand.h"

#include "ExitStatus.h"
#include "LogListing.h"
#include "Nuvctl.h"
#include "Recorder.h"
#include "ShownName.h"
#include "WaitingEntries.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QTextStream>

namespace {

const QString SinceOption = QStringLiteral("since");
const QString UntilOption = QStringLiteral("until");
const QString KindOption = QStringLiteral("kind");
const QString ChangesOption = QStringLiteral("changes");
const QString AllReadsOption = QStringLiteral("all-reads");
const QString NewestOption = QStringLiteral("n");
const QString FieldsOption = QStringLiteral("fields");
const QString JsonOption = QStringLiteral("json");

QString shortened(const QString& text)
{
    constexpr qsizetype Max = 40;
    const QString shown = ShownName::of(text);
    return shown.size() <= Max ? shown : shown.left(Max) + QStringLiteral("...");
}

// A day (from its start, UTC; end: from the start of the next) or a moment; a moment
// without a zone is UTC too.
std::optional<qint64> momentOf(const QString& text, bool end)
{
    QDateTime moment;
    if (text.size() == 10) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            moment = QDateTime(end ? day.addDays(1) : day, QTime(0, 0), Qt::UTC);
    } else {
        moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (moment.isValid() && moment.timeSpec() == Qt::LocalTime)
            moment.setTimeSpec(Qt::UTC);
    }
    if (!moment.isValid())
        return std::nullopt;
    return moment.toMSecsSinceEpoch();
}

} // namespace

QList<QCommandLineOption> LogCommand::options()
{
    return {
        {UntilOption,
         QCoreApplication::translate("Nuvctl", "log: only entries before this moment, or up to "
                                               "the end of this day (UTC)."),
         QStringLiteral("DATE")},
        {KindOption,
         QCoreApplication::translate("Nuvctl", "log: only entries of this kind: read, write or "
                                               "clock (more than once for several)."),
         QStringLiteral("KIND")},
        {ChangesOption,
         QCoreApplication::translate("Nuvctl", "log: only what changed a station: no reads that "
                                               "found it unchanged, no failed reads.")},
        {AllReadsOption,
         QCoreApplication::translate("Nuvctl", "log: every read a line of its own, instead of "
                                               "unchanged reads folded into one.")},
        {NewestOption, QCoreApplication::translate("Nuvctl", "log: only the newest N lines."),
         QStringLiteral("N")},
        {FieldsOption,
         QCoreApplication::translate("Nuvctl", "log: the fields that changed with their values, "
                                               "old -> new.")},
    };
}

QStringList LogCommand::optionNames()
{
    return {SinceOption,    UntilOption,  KindOption,   ChangesOption,
            AllReadsOption, NewestOption, FieldsOption, JsonOption};
}

int Nuvctl::log(const Call& call)
{
    const QCommandLineParser& parser = call.parser;
    Logbook::Selection selection;
    for (const QString& name : call.arguments)
        selection.stations << name.normalized(QString::NormalizationForm_C);
    for (const auto& [option, end] :
         {std::pair{SinceOption, false}, std::pair{UntilOption, true}}) {
        if (!parser.isSet(option))
            continue;
        const QString text = parser.value(option);
        const std::optional<qint64> moment = momentOf(text, end);
        if (!moment)
            return usage(tr("--%1 wants a day YYYY-MM-DD or a moment YYYY-MM-DDTHH:MM:SS, "
                            "not '%2'")
                             .arg(option, shortened(text)));
        (end ? selection.untilMs : selection.sinceMs) = moment;
    }
    for (const QString& values : parser.values(KindOption)) {
        for (const QString& kind : values.split(u',', Qt::SkipEmptyParts)) {
            if (kind != LogOperation::Read && kind != LogOperation::Write &&
                kind != LogOperation::Clock)
                return usage(
                    tr("--kind wants read, write or clock, not '%1'").arg(shortened(kind)));
            if (!selection.operations.contains(kind))
                selection.operations << kind;
        }
    }
    LogListing::Options options;
    if (parser.isSet(ChangesOption) && parser.isSet(AllReadsOption))
        return usage(tr("--changes and --all-reads exclude each other"));
    if (parser.isSet(ChangesOption))
        options.reads = HistoryFolding::Reads::Changes;
    else if (parser.isSet(AllReadsOption))
        options.reads = HistoryFolding::Reads::All;
    if (parser.isSet(NewestOption)) {
        bool ok = false;
        const qint64 count = parser.value(NewestOption).toLongLong(&ok);
        if (!ok || count < 0)
            return usage(tr("-n wants a number of lines, not '%1'")
                             .arg(shortened(parser.value(NewestOption))));
        options.newest = count;
    }
    options.fields = parser.isSet(FieldsOption);
    options.json = parser.isSet(JsonOption);
    // Kept on this PC, so shown even while the logbook cannot be read.
    options.waiting = WaitingEntries::of(m_logbook, selection);
    if (!options.waiting.isEmpty())
        options.waitingMark = WaitingEntries::mark(m_logbook);
    LogListing listing(m_out);
    const Logbook::Status status = listing.print(m_logbook, selection, options);
    if (status.failed())
        return fileProblem(QStringLiteral("nuvctl: ") + status.message);
    m_recorder->tell(status);
    return ExitStatus::Ok;
}
