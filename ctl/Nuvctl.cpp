#include "Nuvctl.h"

#include "ConsoleUi.h"
#include "DeviceDates.h"
#include "DeviceTransfers.h"
#include "EComPort.h"
#include "Fleet.h"
#include "FleetCommands.h"
#include "FormBinding.h"
#include "ParameterFieldTable.h"
#include "ParameterFile.h"
#include "ParameterReport.h"
#include "PortName.h"
#include "ResourceTexts.h"
#include "SerialPortList.h"
#include "StationBook.h"
#include "StationJob.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

namespace {

const QString PortOption = QStringLiteral("port");
const QString OutputOption = QStringLiteral("output");
const QString JsonOption = QStringLiteral("json");
const QString UtcOption = QStringLiteral("utc");
const QString LocalOption = QStringLiteral("local");
const QString AtOption = QStringLiteral("at");
const QString AllOption = QStringLiteral("all");

struct Command
{
    const char* name;
    const char* synopsis;
    const char* does;
    int minArguments;
    int maxArguments; // -1: no limit
    QStringList options;
};

const QList<Command>& commands()
{
    static const QList<Command> list = {
        {"ports",
         "ports",
         QT_TRANSLATE_NOOP("Nuvctl",
                           "list the serial ports, one a line, with what the system says each is"),
         0,
         0,
         {}},
        {"stations",
         "stations",
         "list the station book: name, port and note, one station a line",
         0,
         0,
         {}},
        {"read",
         "read -p PORT [-o FILE.NUI] [--json]  |  read (-p PORT ... | --all) -o DIR [--json]",
         QT_TRANSLATE_NOOP("Nuvctl",
                           "read the device's parameter set; print its fields, save its 51 bytes, "
                           "or both; from several stations at once into DIR/NAME.NUI"),
         0,
         0,
         {PortOption, OutputOption, JsonOption, AllOption}},
        {"write",
         "write (-p PORT ... | --all) [--json] FILE.NUI",
         QT_TRANSLATE_NOOP("Nuvctl",
                           "write a 51-byte parameter file to the device(s) and check the echo"),
         1,
         1,
         {PortOption, JsonOption, AllOption}},
        {"clock",
         "clock (-p PORT ... | --all) [--json] [--utc | --local | --at \"YYYY-MM-DD HH:MM:SS\"]",
         QT_TRANSLATE_NOOP("Nuvctl", "set the device's date, then its time (default: the PC's "
                                     "UTC clock, in step with the second)"),
         0,
         0,
         {PortOption, UtcOption, LocalOption, AtOption, JsonOption, AllOption}},
        {"show",
         "show FILE.NUI [--json]",
         QT_TRANSLATE_NOOP("Nuvctl", "decode a parameter file"),
         1,
         1,
         {JsonOption}},
        {"diff",
         "diff A.NUI B.NUI",
         QT_TRANSLATE_NOOP("Nuvctl", "list the fields that differ; exit status 1 when any do"),
         2,
         2,
         {}},
        {"set",
         "set FILE.NUI NAME=VALUE ...",
         QT_TRANSLATE_NOOP(
             "Nuvctl",
             "change fields in a parameter file (made from the defaults when it does not exist)"),
         2,
         -1,
         {}},
    };
    return list;
}

const Command* findCommand(const QString& name)
{
    for (const Command& c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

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

QString loadProblem(const QString& path, qint64 count)
{
    return QStringLiteral("%1 (%2: %3)")
        .arg(Resource::LoadFailed.toString(), path,
             count < 0 ? QCoreApplication::translate("Nuvctl", "not a readable file")
                       : QCoreApplication::translate("Nuvctl", "%1 bytes, a parameter set has %2")
                             .arg(count)
                             .arg(ParameterSetSize));
}

// A parameter file as show and diff take it: the first 51 bytes, like the window's load.
// exactSize: write and set want nothing but a parameter file.
bool loadFile(const QString& path, ParameterSet& set, bool exactSize, QString& problem)
{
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

class TransferRunning
{
public:
    explicit TransferRunning(std::atomic_bool* flag) : m_flag(flag)
    {
        if (m_flag)
            *m_flag = true;
    }
    ~TransferRunning()
    {
        if (m_flag)
            *m_flag = false;
    }
    TransferRunning(const TransferRunning&) = delete;
    TransferRunning& operator=(const TransferRunning&) = delete;

private:
    std::atomic_bool* m_flag;
};

} // namespace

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
    text += tr("\nExit status: 0 done; 1 the device or the link failed, or diff found "
               "differences;\n2 usage or file error; 130 stopped by Ctrl+C; 143 or 129 ended by "
               "SIGTERM or SIGHUP\n(after the command had finished).\n"
               "Field names: nuvctl show FILE.NUI; details: man nuvctl.\n\n");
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
    return UsageError;
}

int Nuvctl::linkError(const QString& text)
{
    m_err << text << '\n' << Qt::flush;
    return Failure;
}

int Nuvctl::run(const QStringList& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        m_out << helpText() << Qt::flush;
        return Ok;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        m_out << "nuvctl " << QCoreApplication::applicationVersion() << '\n' << Qt::flush;
        return Ok;
    }

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usage(tr("no command given"));
    const QString name = positional.takeFirst();
    const Command* command = findCommand(name);
    if (!command)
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
    const bool all = parser.isSet(AllOption);
    if (command->options.contains(PortOption) && !all && parser.value(PortOption).isEmpty())
        return usage(tr("%1 needs a port: -p PORT").arg(name));
    if (command->options.contains(PortOption)) {
        for (const QString& value : parser.values(PortOption)) {
            const PortName port(value);
            if (!port.isValid())
                return usage(port.problem());
        }
    }

    if (name == u"ports")
        return ports();
    if (name == u"stations" || command->options.contains(PortOption)) {
        // A broken book is reported, and the rest of it used.
        StationBook book(m_bookPath.isEmpty() ? StationBook::defaultPath() : m_bookPath);
        book.load();
        for (const QString& problem : book.problems())
            m_err << "nuvctl: " << problem << '\n';
        m_err << Qt::flush;
        if (name == u"stations")
            return stations(book);
        const QStringList values = parser.values(PortOption);
        if (all || values.size() > 1 || (name != u"read" && parser.isSet(JsonOption)))
            return fleet(name, parser, positional, book);
        // A station, else a port; a name that is neither is refused, never taken as /dev/NAME.
        const StationBook::Resolution target = book.resolve(values.first());
        if (target.kind == StationBook::Resolution::Kind::Unknown)
            return usage(target.problem);
        m_port = target.port;
    }
    if (name == u"read")
        return read(parser);
    if (name == u"write")
        return write(positional[0]);
    if (name == u"clock")
        return clock(parser, nullptr);
    if (name == u"show")
        return show(parser, positional[0]);
    if (name == u"diff")
        return diff(positional[0], positional[1]);
    return set(positional[0], positional.mid(1));
}

int Nuvctl::ports()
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
        return linkError(e.text());
    }
    m_out << Qt::flush;
    return Ok;
}

int Nuvctl::transfer(ParameterSet& set, const QString& label, void (DeviceTransfers::*operation)(),
                     TransferMessage success, const char* stopped)
{
    ConsoleUi ui(m_showProgress ? &m_err : nullptr, m_stop);
    ui.setProgressLabel(label);
    TransferRunning running(m_transferRunning);
    const StationJob::Outcome outcome =
        StationJob::transfer(m_port, set, ui, m_pacer, operation, success, tr(stopped));
    if (outcome.status != Ok)
        m_err << outcome.text << '\n' << Qt::flush;
    return outcome.status;
}

int Nuvctl::read(const QCommandLineParser& parser)
{
    ParameterSet set{};
    const int status =
        transfer(set, tr("Receiving parameters"), &DeviceTransfers::readParameters,
                 TransferMessage::ReadSuccessful, QT_TR_NOOP("Read stopped; nothing was changed."));
    if (status != Ok)
        return status;

    const bool toFile = parser.isSet(OutputOption);
    const bool json = parser.isSet(JsonOption);
    if (toFile && ParameterFile::save(parser.value(OutputOption), set) != qint64(set.size())) {
        m_err << Resource::SaveFailed << " (" << parser.value(OutputOption) << ")\n" << Qt::flush;
        return UsageError;
    }
    // Standard output carries the decoded set when there is one, so the message steps aside.
    QTextStream& messageStream = toFile && !json ? m_out : m_err;
    messageStream << Resource::ReadSuccessful << '\n' << Qt::flush;
    if (json)
        m_out << QJsonDocument(ParameterReport::json(set)).toJson(QJsonDocument::Indented);
    else if (!toFile)
        m_out << ParameterReport::text(set);
    m_out << Qt::flush;
    return Ok;
}

int Nuvctl::write(const QString& path)
{
    ParameterSet set{};
    QString problem;
    if (!loadFile(path, set, true, problem)) {
        m_err << problem << '\n' << Qt::flush;
        return UsageError;
    }

    const int status =
        transfer(set, tr("Sending parameters"), &DeviceTransfers::writeParameters,
                 TransferMessage::WriteSuccessful,
                 QT_TR_NOOP("Write stopped: the NUV now holds a partial parameter set. Write the "
                            "whole set again."));
    if (status != Ok)
        return status;
    m_out << Resource::WriteSuccessful << '\n' << Qt::flush;
    return Ok;
}

int Nuvctl::clock(const QCommandLineParser& parser, const QList<Fleet::Target>* targets)
{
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
    if (targets) {
        FleetCommands fleet(m_out, m_err, m_pacers, parser.isSet(JsonOption));
        return fleet.clock(*targets, mode, at, m_clockSeam);
    }
    const StationJob::Outcome outcome = StationJob::clock(m_port, m_pacer, mode, at, m_clockSeam);
    if (outcome.status != Ok)
        return linkError(outcome.text);
    m_out << outcome.text << '\n' << Qt::flush;
    return Ok;
}

int Nuvctl::stations(const StationBook& book)
{
    for (const Station& station : book.stations()) {
        m_out << station.name << '\t' << station.port;
        if (!station.note.isEmpty())
            m_out << '\t' << station.note;
        m_out << '\n';
    }
    m_out << Qt::flush;
    return Ok;
}

int Nuvctl::fleet(const QString& command, const QCommandLineParser& parser,
                  const QStringList& positional, const StationBook& book)
{
    QString problem;
    const QList<Fleet::Target> targets =
        Fleet::targets(parser.values(PortOption), parser.isSet(AllOption), book, problem);
    if (!problem.isEmpty())
        return usage(problem);
    if (targets.isEmpty())
        return usage(tr("the station book has no stations (%1)").arg(book.path()));
    FleetCommands fleet(m_out, m_err, m_pacers, parser.isSet(JsonOption));
    fleet.setStopFlags(m_stop, m_transferRunning);

    if (command == u"read") {
        if (!parser.isSet(OutputOption))
            return usage(tr("read from several stations needs a folder: -o DIR"));
        return fleet.read(targets, parser.value(OutputOption));
    }
    if (command == u"write") {
        ParameterSet set{};
        if (!loadFile(positional[0], set, true, problem)) {
            m_err << problem << '\n' << Qt::flush;
            return UsageError;
        }
        return fleet.write(targets, set);
    }
    return clock(parser, &targets);
}

int Nuvctl::show(const QCommandLineParser& parser, const QString& path)
{
    ParameterSet set{};
    QString problem;
    if (!loadFile(path, set, false, problem)) {
        m_err << problem << '\n' << Qt::flush;
        return UsageError;
    }
    if (parser.isSet(JsonOption))
        m_out << QJsonDocument(ParameterReport::json(set)).toJson(QJsonDocument::Indented);
    else
        m_out << ParameterReport::text(set);
    m_out << Qt::flush;
    return Ok;
}

int Nuvctl::diff(const QString& pathA, const QString& pathB)
{
    ParameterSet a{};
    ParameterSet b{};
    QString problem;
    if (!loadFile(pathA, a, false, problem) || !loadFile(pathB, b, false, problem)) {
        m_err << problem << '\n' << Qt::flush;
        return UsageError;
    }
    const QStringList lines = ParameterReport::differences(a, b);
    for (const QString& line : lines)
        m_out << line << '\n';
    m_out << Qt::flush;
    return lines.isEmpty() ? Ok : Failure;
}

int Nuvctl::set(const QString& path, const QStringList& assignments)
{
    ParameterSet set = defaultSet();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        // A device, a pipe or a folder is never replaced by a parameter file.
        m_err << Resource::SaveFailed << " (" << path << ": not a regular file)\n" << Qt::flush;
        return UsageError;
    }
    if (info.exists() || info.isSymLink()) {
        QString problem;
        if (!loadFile(path, set, true, problem)) {
            m_err << problem << '\n' << Qt::flush;
            return UsageError;
        }
    }

    // Every assignment is checked before anything is saved: one bad one changes nothing.
    QStringList notes;
    QList<const ParameterFieldEntry*> named;
    for (const QString& assignment : assignments) {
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
        switch (ParameterFieldTable::setFromText(*field, set, value)) {
        case ParameterFieldTable::SetResult::Ok:
            break;
        case ParameterFieldTable::SetResult::NotAFlag:
            return usage(tr("%1 is on or off, not '%2'").arg(name, shortened(value)));
        case ParameterFieldTable::SetResult::NotAChoice:
            return usage(tr("%1 is an output format 0 to 3, not '%2'").arg(name, shortened(value)));
        }
        if (field->kind == ParameterFieldEntry::Kind::Number) {
            const QString stored = ParameterFieldTable::valueText(*field, set);
            if (stored != value)
                notes << QStringLiteral("nuvctl: ") +
                             tr("%1: '%2' is stored as %3").arg(name, shortened(value), stored);
        }
    }

    if (ParameterFile::save(path, set) != qint64(set.size())) {
        m_err << Resource::SaveFailed << " (" << path << ")\n" << Qt::flush;
        return UsageError;
    }
    for (const QString& note : notes)
        m_err << note << '\n';
    m_err << Qt::flush;
    return Ok;
}
