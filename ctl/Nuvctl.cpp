#include "Nuvctl.h"

#include "ConsoleUi.h"
#include "DeviceDates.h"
#include "EComPort.h"
#include "ExitStatus.h"
#include "FleetCommands.h"
#include "FormBinding.h"
#include "ParameterFieldTable.h"
#include "ParameterFile.h"
#include "ParameterReport.h"
#include "PortName.h"
#include "ResourceTexts.h"
#include "RunningFlag.h"
#include "SerialPortList.h"
#include "StandardStreams.h"
#include "StationBook.h"
#include "StationJob.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>
#include <algorithm>
#include <unistd.h>

namespace {

const QString PortOption = QStringLiteral("port");
const QString OutputOption = QStringLiteral("output");
const QString JsonOption = QStringLiteral("json");
const QString UtcOption = QStringLiteral("utc");
const QString LocalOption = QStringLiteral("local");
const QString AtOption = QStringLiteral("at");
const QString AllOption = QStringLiteral("all");
const QString LenientOption = QStringLiteral("lenient");
// As a file name: standard input, or standard output for read -o.
const QString StandardStream = QStringLiteral("-");

void addOptions(QCommandLineParser& parser)
{
    parser.addOptions({
        {{QStringLiteral("p"), PortOption},
         QCoreApplication::translate(
             "Nuvctl", "Serial port: ttyUSB0, a path, socket://HOST:PORT (raw TCP) or "
                       "rfc2217://HOST:PORT (RFC 2217); or a station's name from "
                       "the book. More than once for several stations at once."),
         QStringLiteral("PORT")},
        {AllOption, QCoreApplication::translate(
                        "Nuvctl", "read, write, clock: every station of the book at once.")},
        {{QStringLiteral("o"), OutputOption},
         QCoreApplication::translate(
             "Nuvctl", "read: save the set to FILE; with several stations, to DIR/NAME.NUI."),
         QStringLiteral("FILE")},
        {JsonOption,
         QCoreApplication::translate("Nuvctl", "read, show: print the fields as JSON; with several "
                                               "stations: the results as JSON.")},
        {UtcOption,
         QCoreApplication::translate("Nuvctl", "clock: the PC's clock in UTC (the default).")},
        {LocalOption,
         QCoreApplication::translate("Nuvctl", "clock: the PC's clock in local time.")},
        {AtOption, QCoreApplication::translate("Nuvctl", "clock: this date and time."),
         QStringLiteral("YYYY-MM-DD HH:MM:SS")},
        {LenientOption,
         QCoreApplication::translate("Nuvctl", "set: convert values as the window's fields do, "
                                               "keeping the low bits, instead of refusing "
                                               "what a field does not take.")},
    });
    parser.addHelpOption();
    parser.addVersionOption();
}

// Keeps messages readable when an argument is huge.
QString shortened(const QString& text)
{
    constexpr qsizetype Max = 40;
    return text.size() <= Max ? text : text.left(Max) + QStringLiteral("...");
}

QString standardInputName()
{
    return QCoreApplication::translate("Nuvctl", "standard input");
}

QString loadProblem(const QString& path, qint64 count)
{
    return QStringLiteral("%1 (%2: %3)")
        .arg(Resource::LoadFailed.toString(), path,
             count < 0 ? QCoreApplication::translate("Nuvctl", "not a readable file")
                       : QCoreApplication::translate("Nuvctl", "%1 bytes, a parameter set has %2")
                             .arg(count)
                             .arg(ParameterSetSize));
}

// A parameter set from standard input, read to its end (a longer stream only so far that its
// length shows). Never from a terminal: nobody types 51 bytes.
bool loadInput(ParameterSet& set, bool exactSize, QString& problem)
{
    if (StandardStreams::isTerminal(STDIN_FILENO)) {
        problem = QStringLiteral("%1 (%2)").arg(
            Resource::LoadFailed.toString(),
            QCoreApplication::translate("Nuvctl", "standard input is a terminal: give a file, "
                                                  "or send a parameter file into a pipe"));
        return false;
    }
    constexpr qint64 Limit = 1 << 20;
    QByteArray bytes;
    QString reason;
    if (!StandardStreams::readInput(Limit, bytes, reason)) {
        problem = QStringLiteral("%1 (%2: %3)")
                      .arg(Resource::LoadFailed.toString(), standardInputName(), reason);
        return false;
    }
    const auto size = qsizetype(ParameterSetSize);
    if (bytes.size() < size || (exactSize && bytes.size() != size)) {
        problem = loadProblem(standardInputName(), bytes.size());
        return false;
    }
    std::copy_n(bytes.constData(), size, reinterpret_cast<char*>(set.data()));
    return true;
}

// A parameter file as show and diff take it: the first 51 bytes, like the window's load.
// exactSize: write and set want nothing but a parameter file. "-" is standard input.
bool loadFile(const QString& path, ParameterSet& set, bool exactSize, QString& problem)
{
    if (path == StandardStream)
        return loadInput(set, exactSize, problem);
    const QFileInfo info(path);
    if (!info.isFile()) {
        problem = loadProblem(path, -1);
        return false;
    }
    const auto size = qint64(ParameterSetSize);
    if (info.size() < size || (exactSize && info.size() != size)) {
        problem = loadProblem(path, info.size());
        return false;
    }
    if (ParameterFile::load(path, set) != size) {
        problem = loadProblem(path, -1); // no permission, or it changed meanwhile
        return false;
    }
    return true;
}

// The device knows no time zones: the text is taken as it stands, so an hour that the PC's
// own zone skips at a daylight-saving change is still accepted.
QDateTime parseAt(const QString& text)
{
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (text.size() != 19 || text[10] != u' ' || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

ParameterSet defaultSet()
{
    ParameterFields fields;
    SetDefaultFields(fields);
    ParameterSet set{};
    FormToParameterSet(fields, set);
    return set;
}

} // namespace

struct Nuvctl::Command
{
    const char* name;
    const char* synopsis;
    const char* does; // translated in context "Nuvctl"
    int minArguments;
    int maxArguments; // -1: no limit
    QStringList options;
    int (Nuvctl::*run)(const Call&);
};

const QList<Nuvctl::Command>& Nuvctl::commands()
{
    static const QList<Command> list = {
        {"ports",
         "ports",
         QT_TRANSLATE_NOOP("Nuvctl",
                           "list the serial ports, one a line, with what the system says each is"),
         0,
         0,
         {},
         &Nuvctl::ports},
        {"stations",
         "stations",
         QT_TRANSLATE_NOOP("Nuvctl", "list the station book: name, port and note, one station a "
                                     "line"),
         0,
         0,
         {},
         &Nuvctl::stations},
        {"read",
         "read -p PORT [-o FILE.NUI | -o -] [--json]  |  read (-p PORT ... | --all) -o DIR "
         "[--json]",
         QT_TRANSLATE_NOOP("Nuvctl",
                           "read the device's parameter set; print its fields, save its 51 bytes "
                           "(-o -: to standard output), or both; from several stations at once "
                           "into DIR/NAME.NUI"),
         0,
         0,
         {PortOption, OutputOption, JsonOption, AllOption},
         &Nuvctl::read},
        {"write",
         "write (-p PORT ... | --all) [--json] FILE.NUI",
         QT_TRANSLATE_NOOP("Nuvctl",
                           "write a 51-byte parameter file to the device(s) and check the echo"),
         1,
         1,
         {PortOption, JsonOption, AllOption},
         &Nuvctl::write},
        {"clock",
         "clock (-p PORT ... | --all) [--json] [--utc | --local | --at \"YYYY-MM-DD HH:MM:SS\"]",
         QT_TRANSLATE_NOOP("Nuvctl", "set the device's date, then its time (default: the PC's "
                                     "UTC clock, in step with the second)"),
         0,
         0,
         {PortOption, UtcOption, LocalOption, AtOption, JsonOption, AllOption},
         &Nuvctl::clock},
        {"show",
         "show FILE.NUI [--json]",
         QT_TRANSLATE_NOOP("Nuvctl", "decode a parameter file"),
         1,
         1,
         {JsonOption},
         &Nuvctl::show},
        {"diff",
         "diff A.NUI B.NUI",
         QT_TRANSLATE_NOOP("Nuvctl", "list the fields that differ; exit status 1 when any do"),
         2,
         2,
         {},
         &Nuvctl::diff},
        {"set",
         "set [--lenient] FILE.NUI NAME=VALUE ...",
         QT_TRANSLATE_NOOP("Nuvctl", "change fields in a parameter file (made from the defaults "
                                     "when it does not exist; -: standard input to standard "
                                     "output); a value a field does not take is refused"),
         2,
         -1,
         {LenientOption},
         &Nuvctl::set},
    };
    return list;
}

Nuvctl::Nuvctl(QTextStream& out, QTextStream& err, Pacer& pacer, const SerialPortList& ports)
    : m_out(out), m_err(err), m_pacer(pacer), m_ports(ports)
{
}

void Nuvctl::setStopFlags(const std::atomic_bool* stop, std::atomic_bool* transferRunning)
{
    m_stop = stop;
    m_transferRunning = transferRunning;
}

QString Nuvctl::helpText()
{
    QString text = tr("Usage: nuvctl COMMAND [options] [arguments]\n\n"
                      "Configures a NUV geomagnetic monitoring station over a serial cable, from "
                      "scripts.\n\nCommands:\n");
    for (const Command& c : commands())
        text += QStringLiteral("  %1\n      %2\n").arg(QLatin1String(c.synopsis), tr(c.does));
    text += tr("\nA file named - is standard input (standard output for read -o).\n"
               "Exit status: 0 done; 1 the device or the link failed, or diff found "
               "differences;\n2 usage or file error; 130 stopped by Ctrl+C; 143 or 129 ended by "
               "SIGTERM or SIGHUP\n(after the command had finished).\n"
               "Field names and values: man nuvctl.\n\n");
    QCommandLineParser parser;
    addOptions(parser);
    const QString options = parser.helpText();
    // Qt's own heading, in the language of Qt's catalogue.
    static const char* const parserContext = "QCommandLineParser";
    static const char* const optionsHeading = "Options:";
    const qsizetype at =
        options.indexOf(QCoreApplication::translate(parserContext, optionsHeading));
    text += at >= 0 ? options.mid(at) : options;
    return text;
}

int Nuvctl::usage(const QString& problem)
{
    m_err << "nuvctl: " << problem << '\n' << tr("Try 'nuvctl --help'.") << '\n' << Qt::flush;
    return ExitStatus::UsageError;
}

int Nuvctl::fileProblem(const QString& problem)
{
    m_err << problem << '\n' << Qt::flush;
    return ExitStatus::UsageError;
}

int Nuvctl::run(const QStringList& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        m_out << helpText() << Qt::flush;
        return ExitStatus::Ok;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        m_out << "nuvctl " << QCoreApplication::applicationVersion() << '\n' << Qt::flush;
        return ExitStatus::Ok;
    }

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usage(tr("no command given"));
    const QString name = positional.takeFirst();
    const auto command = std::find_if(commands().begin(), commands().end(), [&](const Command& c) {
        return name == QLatin1String(c.name);
    });
    if (command == commands().end())
        return usage(tr("unknown command '%1'").arg(shortened(name)));
    for (const QString& option : parser.optionNames()) {
        const QString longName = option == u"p"   ? PortOption
                                 : option == u"o" ? OutputOption
                                                  : option;
        if (!command->options.contains(longName))
            return usage(tr("%1 takes no option '%2'").arg(name, shortened(option)));
    }
    if (positional.size() < command->minArguments ||
        (command->maxArguments >= 0 && positional.size() > command->maxArguments))
        return usage(tr("usage: nuvctl %1").arg(QLatin1String(command->synopsis)));
    if (command->options.contains(PortOption)) {
        if (!parser.isSet(AllOption) && parser.value(PortOption).isEmpty())
            return usage(tr("%1 needs a port: -p PORT").arg(name));
        for (const QString& value : parser.values(PortOption)) {
            const PortName port(value);
            if (!port.isValid())
                return usage(port.problem());
        }
    }
    return (this->*command->run)(Call{name, parser, positional});
}

void Nuvctl::readBook(StationBook& book)
{
    // A broken book is reported, and the rest of it used.
    book.load();
    for (const QString& problem : book.problems())
        m_err << "nuvctl: " << problem << '\n';
    m_err << Qt::flush;
}

Nuvctl::Targets Nuvctl::targets(const Call& call)
{
    StationBook book;
    readBook(book);
    const QStringList values = call.parser.values(PortOption);
    const bool all = call.parser.isSet(AllOption);
    Targets targets;
    if (!all && values.size() == 1 && (call.name == u"read" || !call.parser.isSet(JsonOption))) {
        // A station, else a port; a name that is neither is refused, never taken as /dev/NAME.
        const StationBook::Resolution target = book.resolve(values.first());
        if (target.kind == StationBook::Resolution::Kind::Unknown)
            targets.problem = usage(target.problem);
        else
            targets.port = target.port;
        return targets;
    }
    QString problem;
    targets.fleet = Fleet::targets(values, all, book, problem);
    if (!problem.isEmpty())
        targets.problem = usage(problem);
    else if (targets.fleet.isEmpty())
        targets.problem = usage(tr("the station book has no stations (%1)").arg(book.path()));
    return targets;
}

FleetCommands Nuvctl::fleet(const Call& call)
{
    FleetCommands several(m_out, m_err, call.parser.isSet(JsonOption));
    several.setStopFlags(m_stop, m_transferRunning);
    return several;
}

int Nuvctl::ports(const Call&)
{
    try {
        for (const SerialPortEntry& entry : m_ports.ports()) {
            const QString details = entry.details();
            m_out << entry.name;
            if (!details.isEmpty())
                m_out << '\t' << details;
            m_out << '\n';
        }
    } catch (const EComPort& e) {
        m_err << e.text() << '\n' << Qt::flush;
        return ExitStatus::Failure;
    }
    m_out << Qt::flush;
    return ExitStatus::Ok;
}

int Nuvctl::stations(const Call&)
{
    StationBook book;
    readBook(book);
    for (const Station& station : book.stations()) {
        m_out << station.name << '\t' << station.port;
        if (!station.note.isEmpty())
            m_out << '\t' << station.note;
        m_out << '\n';
    }
    m_out << Qt::flush;
    return ExitStatus::Ok;
}

TransferResult Nuvctl::transfer(const QString& port, ParameterSet& set, const QString& label,
                                TransferResult::Operation operation)
{
    ConsoleUi ui(m_showProgress ? &m_err : nullptr, m_stop);
    ui.setProgressLabel(label);
    const RunningFlag running(m_transferRunning);
    const TransferResult result = StationJob::transfer(port, set, ui, m_pacer, operation);
    if (!result.succeeded())
        m_err << result.text() << '\n' << Qt::flush;
    return result;
}

int Nuvctl::read(const Call& call)
{
    const Targets to = targets(call);
    if (to.problem >= 0)
        return to.problem;
    const bool toFile = call.parser.isSet(OutputOption);
    const QString output = call.parser.value(OutputOption);
    if (!to.fleet.isEmpty()) {
        if (!toFile || output == StandardStream)
            return usage(tr("read from several stations needs a folder: -o DIR"));
        return fleet(call).read(to.fleet, output);
    }
    const bool json = call.parser.isSet(JsonOption);
    const bool toOutput = toFile && output == StandardStream;
    if (toOutput) {
        // Checked before the device is asked: the bytes have one place to go.
        if (json)
            return usage(tr("-o - puts the 51 bytes on standard output: it cannot carry JSON "
                            "as well"));
        if (StandardStreams::isTerminal(StandardStreams::descriptor(m_out)))
            return usage(tr("-o - will not write the 51 bytes to a terminal: send standard "
                            "output into a file or a pipe"));
    }

    ParameterSet set{};
    const TransferResult result =
        transfer(to.port, set, tr("Receiving parameters"), TransferResult::Operation::Read);
    if (!result.succeeded())
        return ExitStatus::of(result);

    if (toOutput) {
        m_err << result.text() << '\n' << Qt::flush;
        return saveToOutput(set);
    }
    if (toFile && ParameterFile::save(output, set) != qint64(set.size()))
        return fileProblem(QStringLiteral("%1 (%2)").arg(Resource::SaveFailed.toString(), output));
    // Standard output carries the decoded set when there is one, so the message steps aside.
    QTextStream& messageStream = toFile && !json ? m_out : m_err;
    messageStream << result.text() << '\n' << Qt::flush;
    if (json)
        m_out << QJsonDocument(ParameterReport::json(set)).toJson(QJsonDocument::Indented);
    else if (!toFile)
        m_out << ParameterReport::text(set);
    m_out << Qt::flush;
    return ExitStatus::Ok;
}

int Nuvctl::write(const Call& call)
{
    const Targets to = targets(call);
    if (to.problem >= 0)
        return to.problem;
    ParameterSet set{};
    QString problem;
    if (!loadFile(call.arguments[0], set, true, problem))
        return fileProblem(problem);
    if (!to.fleet.isEmpty())
        return fleet(call).write(to.fleet, set);

    const TransferResult result =
        transfer(to.port, set, tr("Sending parameters"), TransferResult::Operation::Write);
    if (!result.succeeded())
        return ExitStatus::of(result);
    m_out << result.text() << '\n' << Qt::flush;
    return ExitStatus::Ok;
}

int Nuvctl::clock(const Call& call)
{
    const Targets to = targets(call);
    if (to.problem >= 0)
        return to.problem;
    const QCommandLineParser& parser = call.parser;
    const int modes =
        int(parser.isSet(UtcOption)) + int(parser.isSet(LocalOption)) + int(parser.isSet(AtOption));
    if (modes > 1)
        return usage(tr("clock takes one of --utc, --local and --at"));
    QDateTime at;
    if (parser.isSet(AtOption)) {
        at = parseAt(parser.value(AtOption));
        if (!at.isValid())
            return usage(tr("--at wants \"YYYY-MM-DD HH:MM:SS\", not \"%1\"")
                             .arg(shortened(parser.value(AtOption))));
        if (!DeviceDates::holds(at.date()))
            return usage(tr("--at must lie between %1 and %2: the NUV holds no other years")
                             .arg(DeviceDates::first().toString(Qt::ISODate),
                                  DeviceDates::last().toString(Qt::ISODate)));
    }
    const StationJob::ClockMode mode = at.isValid()                ? StationJob::ClockMode::At
                                       : parser.isSet(LocalOption) ? StationJob::ClockMode::Local
                                                                   : StationJob::ClockMode::Utc;
    if (!to.fleet.isEmpty())
        return fleet(call).clock(to.fleet, mode, at, m_clockSeam);

    const StationJob::Outcome outcome = StationJob::clock(to.port, m_pacer, mode, at, m_clockSeam);
    (outcome.status == ExitStatus::Ok ? m_out : m_err) << outcome.text << '\n' << Qt::flush;
    return outcome.status;
}

int Nuvctl::show(const Call& call)
{
    ParameterSet set{};
    QString problem;
    if (!loadFile(call.arguments[0], set, false, problem))
        return fileProblem(problem);
    if (call.parser.isSet(JsonOption))
        m_out << QJsonDocument(ParameterReport::json(set)).toJson(QJsonDocument::Indented);
    else
        m_out << ParameterReport::text(set);
    m_out << Qt::flush;
    return ExitStatus::Ok;
}

int Nuvctl::diff(const Call& call)
{
    if (call.arguments[0] == StandardStream && call.arguments[1] == StandardStream)
        return usage(tr("standard input (-) can be read only once"));
    ParameterSet a{};
    ParameterSet b{};
    QString problem;
    if (!loadFile(call.arguments[0], a, false, problem) ||
        !loadFile(call.arguments[1], b, false, problem))
        return fileProblem(problem);
    const QStringList lines = ParameterReport::differences(a, b);
    for (const QString& line : lines)
        m_out << line << '\n';
    m_out << Qt::flush;
    return lines.isEmpty() ? ExitStatus::Ok : ExitStatus::Failure;
}

int Nuvctl::saveToOutput(const ParameterSet& set)
{
    const QByteArray bytes(reinterpret_cast<const char*>(set.data()), qsizetype(set.size()));
    if (!StandardStreams::writeBytes(m_out, bytes))
        return fileProblem(
            QStringLiteral("%1 (%2)").arg(Resource::SaveFailed.toString(), tr("standard output")));
    return ExitStatus::Ok;
}

int Nuvctl::set(const Call& call)
{
    const QString& path = call.arguments[0];
    const bool filter = path == StandardStream;
    const auto conversion = call.parser.isSet(LenientOption)
                                ? ParameterFieldTable::Conversion::Lenient
                                : ParameterFieldTable::Conversion::Exact;
    ParameterSet set = defaultSet();
    const QFileInfo info(path);
    if (filter) {
        // Standard input to standard output, as a filter in a pipe.
        if (StandardStreams::isTerminal(StandardStreams::descriptor(m_out)))
            return usage(tr("set - will not write the 51 bytes to a terminal: send standard "
                            "output into a file or a pipe"));
        QString problem;
        if (!loadFile(path, set, true, problem))
            return fileProblem(problem);
    } else if (info.exists() && !info.isFile()) {
        // A device, a pipe or a folder is never replaced by a parameter file.
        return fileProblem(QStringLiteral("%1 (%2: not a regular file)")
                               .arg(Resource::SaveFailed.toString(), path));
    } else if (info.exists() || info.isSymLink()) {
        QString problem;
        if (!loadFile(path, set, true, problem))
            return fileProblem(problem);
    }

    // Every assignment is checked before anything is saved: one bad one changes nothing.
    QStringList notes;
    QList<const ParameterFieldEntry*> named;
    for (const QString& assignment : call.arguments.mid(1)) {
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        if (eq < 0)
            return usage(tr("set wants NAME=VALUE, not '%1'").arg(shortened(assignment)));
        const QString name = assignment.left(eq);
        const QString value = assignment.mid(eq + 1);
        const ParameterFieldEntry* field = ParameterFieldTable::find(name);
        if (!field)
            return usage(tr("no field is called '%1' (nuvctl show FILE.NUI lists them)")
                             .arg(shortened(name)));
        if (named.contains(field))
            return usage(tr("%1 is given twice").arg(shortened(name)));
        named.append(field);
        switch (ParameterFieldTable::setFromText(*field, set, value, conversion)) {
        case ParameterFieldTable::SetResult::Ok:
            break;
        case ParameterFieldTable::SetResult::NotAFlag:
            return usage(tr("%1 is on or off, not '%2'").arg(name, shortened(value)));
        case ParameterFieldTable::SetResult::NotAChoice:
            return usage(tr("%1 is an output format 0 to 3, not '%2'").arg(name, shortened(value)));
        case ParameterFieldTable::SetResult::NotInRange: {
            const ParameterFieldTable::Range range = ParameterFieldTable::range(*field);
            return usage(tr("%1 takes a whole number from %2 to %3, not '%4' (--lenient "
                            "converts it as the window does)")
                             .arg(name)
                             .arg(range.minimum)
                             .arg(range.maximum)
                             .arg(shortened(value)));
        }
        }
        // An exact value is stored as given; a lenient one may not be.
        if (field->kind == ParameterFieldEntry::Kind::Number &&
            conversion == ParameterFieldTable::Conversion::Lenient) {
            const QString stored = ParameterFieldTable::valueText(*field, set);
            if (stored != value)
                notes << QStringLiteral("nuvctl: ") +
                             tr("%1: '%2' is stored as %3").arg(name, shortened(value), stored);
        }
    }

    if (filter) {
        if (const int status = saveToOutput(set); status != ExitStatus::Ok)
            return status;
    } else if (ParameterFile::save(path, set) != qint64(set.size())) {
        return fileProblem(QStringLiteral("%1 (%2)").arg(Resource::SaveFailed.toString(), path));
    }
    for (const QString& note : notes)
        m_err << note << '\n';
    m_err << Qt::flush;
    return ExitStatus::Ok;
}
