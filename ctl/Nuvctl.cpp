#include "Nuvctl.h"

#include "ConsoleUi.h"
#include "DeviceDates.h"
#include "DriftCheck.h"
#include "EComPort.h"
#include "ExitStatus.h"
#include "FleetCommands.h"
#include "FormBinding.h"
#include "LogCommand.h"
#include "ParameterFieldTable.h"
#include "ParameterFile.h"
#include "ParameterReport.h"
#include "PcClockState.h"
#include "PortIdentity.h"
#include "PortName.h"
#include "Recorder.h"
#include "ResourceTexts.h"
#include "RunningFlag.h"
#include "SaidOnce.h"
#include "SendableSet.h"
#include "SerialPortList.h"
#include "SetReference.h"
#include "ShownName.h"
#include "StandardStreams.h"
#include "StationBook.h"
#include "StationClaim.h"
#include "StationJob.h"
#include "StationsCommand.h"
#include "TransferRecord.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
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
const QString UnsynchronisedOkOption = QStringLiteral("unsynchronised-ok");
const QString QuietOption = QStringLiteral("quiet");
const QString SameSetOption = QStringLiteral("same-set");
const QString SinceOption = QStringLiteral("since");
const QString ToOption = QStringLiteral("to");
const QString AgainstOption = QStringLiteral("against");
const QString NoteOption = QStringLiteral("note");
const QString LogbookOption = QStringLiteral("logbook");
const QString YesOption = QStringLiteral("yes");
const QString ForceOption = QStringLiteral("force");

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
                        "Nuvctl", "read, write, clock, check: every station of the book at once.")},
        {{QStringLiteral("o"), OutputOption},
         QCoreApplication::translate(
             "Nuvctl", "read: save the set to FILE; with several stations, to DIR/NAME.NUI."),
         QStringLiteral("FILE")},
        {JsonOption,
         QCoreApplication::translate("Nuvctl", "read, show: print the fields as JSON; with several "
                                               "stations: the results as JSON; log, check: JSON.")},
        {{QStringLiteral("q"), QuietOption},
         QCoreApplication::translate("Nuvctl", "every command: print nothing on standard output "
                                               "when it succeeds (errors still go to standard "
                                               "error).")},
        {SameSetOption,
         QCoreApplication::translate("Nuvctl", "write: send one file or set to every station "
                                               "named.")},
        {SinceOption,
         QCoreApplication::translate("Nuvctl", "log: only entries from this day or moment on "
                                               "(UTC)."),
         QStringLiteral("DATE")},
        {ToOption,
         QCoreApplication::translate("Nuvctl", "restore: the set of the logbook to go back to: "
                                               "latest, written, -N or YYYY-MM-DD (default: "
                                               "written, the set last written)."),
         QStringLiteral("WHEN")},
        {YesOption,
         QCoreApplication::translate("Nuvctl", "restore, undo: send without asking (needed "
                                               "where there is no terminal to ask on).")},
        {ForceOption,
         QCoreApplication::translate("Nuvctl", "write, restore, undo: send a set the NUV cannot "
                                               "take (a field outside its limits).")},
        {AgainstOption,
         QCoreApplication::translate("Nuvctl", "check: compare with DIR/NAME.NUI instead of the "
                                               "set last written."),
         QStringLiteral("DIR")},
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
        {NoteOption, QCoreApplication::translate("Nuvctl", "stations add: the station's note."),
         QStringLiteral("TEXT")},
        {UnsynchronisedOkOption,
         QCoreApplication::translate("Nuvctl", "clock: take the PC's clock even when the system "
                                               "does not know it to be right.")},
    });
    parser.addOptions(LogCommand::options());
    parser.addOption(
        {LogbookOption,
         QCoreApplication::translate("Nuvctl", "every command: the logbook to use, a file or a "
                                               "PostgreSQL server postgresql://USER@HOST:PORT/DB "
                                               "(default: NUV_LOGBOOK, else the settings' "
                                               "logbook=, else this user's file)."),
         QStringLiteral("WHERE")});
    parser.addHelpOption();
    parser.addVersionOption();
}

// Keeps messages readable when an argument is huge.
QString shortened(const QString& text)
{
    // The limit applies to the text as displayed, after ShownName has worked on it. 40 characters
    // stay whole; 41 become the first 40 and three dots, 43 in all.
    constexpr qsizetype Max = 40;
    const QString shown = ShownName::of(text);
    return shown.size() <= Max ? shown : shown.left(Max) + QStringLiteral("...");
}

QString standardInputName()
{
    return QCoreApplication::translate("Nuvctl", "standard input");
}

// A negative count stands for "no usable size", and the message then says the file is not
// readable. Otherwise the size found is set against the wanted one: 50 gives "50 bytes, a
// parameter set has 51".
QString loadProblem(const QString& path, qint64 count)
{
    return QStringLiteral("%1 (%2: %3)")
        .arg(Resource::LoadFailed.toString(), ShownName::of(path),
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
    // 1048576 bytes, far more than a set. With a limit of exactly one set, a longer stream could
    // not be told from one of the right length, and the exactSize test below would have nothing to
    // find.
    constexpr qint64 Limit = 1 << 20;
    QByteArray bytes;
    QString reason;
    if (!StandardStreams::readInput(Limit, bytes, reason)) {
        problem = QStringLiteral("%1 (%2: %3)")
                      .arg(Resource::LoadFailed.toString(), standardInputName(), reason);
        return false;
    }
    const auto size = qsizetype(ParameterSetSize);
    // Too short is refused in both modes, too long only with exactSize. Of 60 bytes show takes the
    // first 51, while write refuses them and names the 60. The caller's set is written only after
    // this test has passed.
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
    // Folders, devices and missing paths end here, before a size is compared that would mean
    // nothing for them.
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
    // The length is tested first, so that reading the character at index 10 cannot run past a
    // shorter text; left and mid above accept short texts. That character needs its own test
    // because neither part includes it: in "2030-05-06 07:08:09" the date is 0 to 9, the time
    // starts at 11, and the whole is 19 long.
    if (text.size() != 19 || text[10] != u' ' || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

// The defaults exist as form fields, so they are packed into bytes by the same conversion a
// filled-in form uses. The set command starts from this when its file does not exist.
ParameterSet defaultSet()
{
    ParameterFields fields;
    SetDefaultFields(fields);
    ParameterSet set{};
    FormToParameterSet(fields, set);
    return set;
}

} // namespace

// One row of the command table: dispatch uses it to check a call and to run it, helpText to
// describe it. The text pointers are kept as they are, so they must point to strings that last as
// long as the table, as literals do.
struct Nuvctl::Command
{
    const char* name;
    const char* synopsis;
    const char* does; // translated in context "Nuvctl"
    // Counted without the command's own name, which dispatch has taken off the list before it
    // compares.
    int minArguments;
    int maxArguments; // -1: no limit
    // Long names only. Listing the port option has a second effect: dispatch then insists on -p or
    // --all and checks the form of the port values. The quiet option is not listed, since dispatch
    // lets it pass for every command.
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
         "stations  |  stations add NAME PORT [--note TEXT]  |  stations remove NAME  |  "
         "stations rename OLD NEW",
         QT_TRANSLATE_NOOP("Nuvctl", "list the station book: name, port and note, one station a "
                                     "line; add a station, remove one or rename one (a name "
                                     "with spaces in quotes: \"Nord Hütte\")"),
         0,
         3,
         {NoteOption},
         &Nuvctl::stations},
        {"read",
         "read -p PORT [-o FILE.NUI | -o -] [--json]  |  read (-p PORT ... | --all) [-o DIR] "
         "[--json]",
         QT_TRANSLATE_NOOP("Nuvctl",
                           "read the device's parameter set; print its fields, save its 51 bytes "
                           "(-o -: to standard output), or both; from several stations at once "
                           "into the logbook, and into DIR/NAME.NUI"),
         0,
         0,
         {PortOption, OutputOption, JsonOption, AllOption},
         &Nuvctl::read},
        {"write",
         "write (-p PORT ... | --all) [--json] [--force] (DIR | [--same-set] FILE.NUI | "
         "NAME@WHEN)",
         QT_TRANSLATE_NOOP("Nuvctl",
                           "write a 51-byte parameter file or a set of the logbook to the "
                           "device(s) and check the echo; from DIR, each station its own "
                           "DIR/NAME.NUI; a set the NUV cannot take only with --force"),
         1,
         1,
         {PortOption, JsonOption, AllOption, SameSetOption, ForceOption},
         &Nuvctl::write},
        {"clock",
         "clock (-p PORT ... | --all) [--json] [--utc | --local | --at \"YYYY-MM-DD HH:MM:SS\"]"
         " [--unsynchronised-ok]",
         QT_TRANSLATE_NOOP("Nuvctl", "set the device's date, then its time (default: the PC's "
                                     "UTC clock, in step with the second, only when the system "
                                     "knows that clock to be right)"),
         0,
         0,
         {PortOption, UtcOption, LocalOption, AtOption, UnsynchronisedOkOption, JsonOption,
          AllOption},
         &Nuvctl::clock},
        {"show",
         "show (FILE.NUI | NAME@WHEN) [--json]",
         QT_TRANSLATE_NOOP("Nuvctl", "decode a parameter file or a set of the logbook"),
         1,
         1,
         {JsonOption},
         &Nuvctl::show},
        {"diff",
         "diff (A.NUI | NAME@WHEN) (B.NUI | NAME@WHEN)",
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
        {"log",
         "log [NAME ...] [--since DATE] [--until DATE] [--kind KIND] [--changes | --all-reads] "
         "[-n N] [--fields] [--json]",
         QT_TRANSLATE_NOOP("Nuvctl", "list the logbook newest first, one line an entry, with "
                                     "its index NAME@-N and the fields that changed; reads "
                                     "that found the station unchanged folded into one line; "
                                     "only the stations named, only from DATE on"),
         0, -1, LogCommand::optionNames(), &Nuvctl::log},
        {"restore",
         "restore NAME [--to WHEN] [--yes] [--force]",
         QT_TRANSLATE_NOOP("Nuvctl", "put back the set the station should hold, its last "
                                     "successful write (NAME@written), or the logbook's set of "
                                     "WHEN; reads it first, shows the fields that would change "
                                     "and asks (--yes: without asking)"),
         1,
         1,
         {ToOption, YesOption, ForceOption},
         &Nuvctl::restore},
        {"undo",
         "undo NAME [--yes] [--force]",
         QT_TRANSLATE_NOOP("Nuvctl", "put back what the station held before its last write; "
                                     "reads it first, shows the fields that would change and "
                                     "asks (--yes: without asking)"),
         1,
         1,
         {YesOption, ForceOption},
         &Nuvctl::undo},
        {"check",
         "check (-p PORT ... | --all) [--against DIR] [--json]",
         QT_TRANSLATE_NOOP("Nuvctl", "read the stations and compare with what was last written "
                                     "to them (or DIR/NAME.NUI); exit status as a monitoring "
                                     "plugin: 0 same, 1 differs, 2 unreachable, 3 unknown"),
         0,
         0,
         {PortOption, AllOption, AgainstOption, JsonOption},
         &Nuvctl::check},
    };
    return list;
}

Nuvctl::Nuvctl(QTextStream& out, QTextStream& err, Pacer& pacer, const SerialPortList& ports)
    : m_out(out), m_err(err), m_pacer(pacer), m_ports(ports)
{
}

// SaidOnce and Recorder are complete types here, which the owning pointers to them need in order
// to delete them.
Nuvctl::~Nuvctl() = default;

// The pointers themselves are kept, so both flags must outlive this object and the second Nuvctl
// that copySettingsTo hands them to. A null stop flag is allowed: clock tests the pointer before
// it reads the flag.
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
               "SIGTERM or SIGHUP\n(after the command had finished). check: 0 all same, 1 a "
               "station differs,\n2 a station unreachable, 3 the check could not run.\n"
               "Field names and values: man nuvctl.\n\n");
    QCommandLineParser parser;
    addOptions(parser);
    const QString options = parser.helpText();
    // Qt's own heading, in the language of Qt's catalogue.
    static const char* const parserContext = "QCommandLineParser";
    static const char* const optionsHeading = "Options:";
    // What Qt prints above its options heading is a usage line that the text above replaces. If
    // the heading is not found, for instance because a translation differs, Qt's whole text is
    // appended and no option goes missing from the help.
    const qsizetype at =
        options.indexOf(QCoreApplication::translate(parserContext, optionsHeading));
    text += at >= 0 ? options.mid(at) : options;
    return text;
}

std::optional<bool> Nuvctl::askOnTerminal(const QString& question)
{
    if (!StandardStreams::isTerminal(STDIN_FILENO) || !StandardStreams::isTerminal(STDERR_FILENO))
        return std::nullopt;
    QTextStream err(stderr);
    err << question << ' ' << tr("[y/N]") << ' ' << Qt::flush;
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == u"y" || answer == u"yes" || answer == tr("y") || answer == tr("yes");
}

// Prints the problem with a pointer to --help and returns the status, so that callers can write
// "return usage(...)". The status is a member because it depends on the command: 3 for check,
// where 2 would mean an unreachable station, and 2 for the others.
int Nuvctl::usage(const QString& problem)
{
    m_err << "nuvctl: " << problem << '\n' << tr("Try 'nuvctl --help'.") << '\n' << Qt::flush;
    return m_usageStatus;
}

// The status here is fixed, unlike that of usage. This is why check does not come this way for a
// file it cannot load but goes through couldNotCheck.
int Nuvctl::fileProblem(const QString& problem)
{
    m_err << problem << '\n' << Qt::flush;
    return ExitStatus::UsageError;
}

int Nuvctl::run(const QStringList& arguments)
{
    // A logbook failure is said once per run.
    m_said = std::make_unique<SaidOnce>();
    m_recorder = std::make_unique<Recorder>(m_logbook, *m_said, m_err);
    m_usageStatus = ExitStatus::UsageError;
    QCommandLineParser parser;
    addOptions(parser);
    const bool parsed = parser.parse(arguments);
    if (parser.positionalArguments().value(0) == u"check")
        m_usageStatus = ExitStatus::Check::Unknown;
    if (parsed &&
        (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))) {
        m_out << helpText() << Qt::flush;
        return ExitStatus::Ok;
    }
    if (parsed && parser.isSet(QStringLiteral("version"))) {
        m_out << "nuvctl " << QCoreApplication::applicationVersion() << '\n' << Qt::flush;
        return ExitStatus::Ok;
    }
    if (parsed && (parser.isSet(LogbookOption) || !m_logbookGiven)) {
        const LogbookLocation where = LogbookLocation::chosen(parser.value(LogbookOption));
        if (!where.problem().isEmpty()) {
            m_err << "nuvctl: " << where.problem() << '\n' << Qt::flush;
            return m_usageStatus;
        }
        m_logbook = Logbook(where);
    }
    m_logbook.setIdentities(PortIdentity::fromBook());
    if (!parser.isSet(JsonOption))
        return dispatch(parser, parsed);

    // --json: a script reads standard output, so whatever happens it finds JSON there. A
    // command that printed none (a usage error, a file that could not be saved, a device
    // that failed, a clock refused) prints its error as an object.
    QString kept;
    QString said;
    int status = ExitStatus::Ok;
    {
        QTextStream out(&kept);
        QTextStream err(&said);
        Nuvctl inner(out, err, m_pacer, m_ports); // no progress: it would be in the error
        copySettingsTo(inner, err);
        status = inner.dispatch(parser, parsed);
        out.flush();
        err.flush();
    }
    m_err << said << Qt::flush;
    if (!kept.isEmpty())
        m_out << kept;
    else if (status != ExitStatus::Ok)
        m_out << errorJson(said, status);
    m_out << Qt::flush;
    return status;
}

void Nuvctl::copySettingsTo(Nuvctl& other, QTextStream& err) const
{
    other.m_stop = m_stop;
    other.m_transferRunning = m_transferRunning;
    other.m_clockSeam = m_clockSeam;
    other.m_clockState = m_clockState;
    other.m_question = m_question;
    other.m_logbook = m_logbook;
    other.m_said = std::make_unique<SaidOnce>();
    other.m_recorder = std::make_unique<Recorder>(other.m_logbook, *other.m_said, err);
    other.m_usageStatus = m_usageStatus;
    other.m_quiet = m_quiet;
}

// Turns the kept error text into one object. "nuvctl: no command given" followed by the --help
// line, with status 2, gives ok false, error "no command given" and exit 2. Several remaining
// lines are joined by line breaks within the one string.
QByteArray Nuvctl::errorJson(const QString& said, int status)
{
    // What went to standard error, without the pointer to --help and nuvctl's own prefix.
    QStringList lines;
    const QString prefix = QStringLiteral("nuvctl: ");
    for (QString line : said.split(u'\n', Qt::SkipEmptyParts)) {
        // Compared with the translated text, so this string and the one usage prints have to stay
        // identical.
        if (line == tr("Try 'nuvctl --help'."))
            continue;
        if (line.startsWith(prefix))
            line.remove(0, prefix.size());
        lines << line;
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("ok"), false},
                                     {QStringLiteral("error"), lines.join(u'\n')},
                                     {QStringLiteral("exit"), status}})
        .toJson(QJsonDocument::Indented);
}

int Nuvctl::dispatch(const QCommandLineParser& parser, bool parsed)
{
    if (!parsed)
        return usage(parser.errorText());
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
                                 : option == u"q" ? QuietOption
                                                  : option;
        if (longName != QuietOption && longName != LogbookOption &&
            !command->options.contains(longName))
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
    const Call call{name, parser, positional};
    // What this PC kept while the logbook could not take it is in it before any command
    // looks: check and restore go by the last write.
    m_recorder->tell(m_logbook.recordKept());
    Logbook::loadDriver();
    if (parser.isSet(QuietOption))
        return runQuietly(command->run, call);
    return (this->*command->run)(call);
}

// Runs the command on a second Nuvctl whose standard output is a string, while its errors go
// straight to the real error stream. On success the string is dropped. Otherwise it goes to
// standard error: a diff that finds differences ends with 1, so its lines are still seen there.
int Nuvctl::runQuietly(int (Nuvctl::*command)(const Call&), const Call& call)
{
    QString kept;
    QTextStream out(&kept);
    Nuvctl quiet(out, m_err, m_pacer, m_ports);
    // No progress either: a quiet command runs where nobody watches.
    copySettingsTo(quiet, m_err);
    quiet.m_bytesOut = m_bytesOut; // the bytes are the result, not a message
    quiet.m_quiet = true;
    const int status = (quiet.*command)(call);
    out.flush();
    // What a command that did not succeed had to say is no success to keep quiet about.
    if (status != ExitStatus::Ok && !kept.isEmpty())
        m_err << kept << Qt::flush;
    return status;
}

void Nuvctl::readBook(StationBook& book)
{
    // A broken book is reported, and the rest of it used.
    book.load();
    for (const QString& problem : book.problems())
        m_err << "nuvctl: " << problem << '\n';
    m_err << Qt::flush;
}

// The result has three forms, which callers test in this order. A problem of 0 or more is an exit
// status whose message has already been printed; a fleet that is not empty means FleetCommands
// does the work; otherwise port and name describe a single station.
Nuvctl::Targets Nuvctl::targets(const Call& call)
{
    StationBook book;
    readBook(book);
    const QStringList values = call.parser.values(PortOption);
    const bool all = call.parser.isSet(AllOption);
    Targets targets;
    // A single -p is handled here by one plain transfer. With --json, write and clock go the fleet
    // way even for one station, so their result has the same JSON form for one or many; read stays
    // here because its JSON is the decoded fields. --all leads to a fleet even when the book holds
    // one station.
    if (!all && values.size() == 1 && (call.name == u"read" || !call.parser.isSet(JsonOption))) {
        // A station, else a port; a name that is neither is refused, never taken as /dev/NAME.
        const StationBook::Resolution target = book.resolve(values.first());
        if (target.kind == StationBook::Resolution::Kind::Unknown) {
            targets.problem = usage(target.problem);
        } else {
            targets.port = target.port;
            targets.name = target.name;
            // Set only for a name found in the book. A bare port leaves station empty, and the
            // logbook entry then identifies the transfer by its port.
            if (target.kind == StationBook::Resolution::Kind::Station)
                targets.station = target.name;
        }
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
    // Borrows the streams and the recorder by reference, so the returned object must not outlive
    // this one.
    FleetCommands several(m_out, m_err, call.parser.isSet(JsonOption), *m_recorder);
    several.setStopFlags(m_stop, m_transferRunning);
    return several;
}

int Nuvctl::ports(const Call&)
{
    // The port list reports failure by throwing an EComPort, which carries the message to show.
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

int Nuvctl::stations(const Call& call)
{
    StationBook book;
    const std::optional<QString> note =
        call.parser.isSet(NoteOption) ? std::optional(call.parser.value(NoteOption)) : std::nullopt;
    return StationsCommand(book, m_out, m_err,
                           [this](const QString& problem) { return usage(problem); })
        .run(call.arguments, note);
}

TransferResult Nuvctl::transfer(const QString& port, ParameterSet& set, const QString& label,
                                TransferResult::Operation operation, const QString& station)
{
    // Another PC of the team on the station: refused before anything is sent.
    const StationClaim claim(m_logbook, station, port);
    if (const std::optional<TransferResult> refused = claim.refused(operation)) {
        m_err << refused->text() << '\n' << Qt::flush;
        return *refused;
    }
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
    if (toFile && output.isEmpty())
        return usage(tr("-o wants a file or a folder"));
    if (!to.fleet.isEmpty()) { // without a folder, into the logbook alone
        if (output == StandardStream)
            return usage(tr("-o - takes the 51 bytes of one station: several stations go into "
                            "the logbook, or into a folder with -o DIR"));
        return fleet(call).read(to.fleet, output);
    }
    const bool json = call.parser.isSet(JsonOption);
    const bool toOutput = toFile && output == StandardStream;
    if (toOutput) {
        // Checked before the device is asked: the bytes have one place to go.
        if (json)
            return usage(tr("-o - puts the 51 bytes on standard output: it cannot carry JSON "
                            "as well"));
        if (StandardStreams::isTerminal(StandardStreams::descriptor(*m_bytesOut)))
            return usage(tr("-o - will not write the 51 bytes to a terminal: send standard "
                            "output into a file or a pipe"));
    }

    ParameterSet set{};
    const TransferResult result = transfer(to.port, set, tr("Receiving parameters"),
                                           TransferResult::Operation::Read, to.station);
    if (!result.succeeded()) {
        recordTransfer(to, result, std::nullopt, {});
        return ExitStatus::of(result);
    }

    if (toOutput) {
        recordTransfer(to, result, set, {});
        (m_quiet ? m_out : m_err) << result.text() << '\n' << Qt::flush;
        return saveToOutput(set);
    }
    QString saveProblem;
    const bool saved =
        !toFile || ParameterFile::save(output, set, &saveProblem) == qint64(set.size());
    recordTransfer(to, result, set, toFile && saved ? output : QString());
    if (!saved)
        return fileProblem(FleetCommands::saveFailedText(output, saveProblem));
    // Standard output carries the decoded set when there is one, so the message steps aside;
    // quiet, it is no failure to tell.
    QTextStream& messageStream = (toFile && !json) || m_quiet ? m_out : m_err;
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
    const QList<Fleet::Target> stations =
        to.fleet.isEmpty() ? QList<Fleet::Target>{{to.name, to.port, to.station}} : to.fleet;
    const QString& source = call.arguments[0];
    QHash<QString, FleetCommands::Outgoing> sets;
    if (source != StandardStream && !SetReference::isReference(source) &&
        QFileInfo(source).isDir()) {
        // A backup made by read -o DIR: each station its own file, all of them there before
        // anything is sent.
        QStringList problems;
        for (const Fleet::Target& station : stations) {
            const QString path = QDir(source).filePath(station.name + QStringLiteral(".NUI"));
            FleetCommands::Outgoing outgoing{{}, path};
            QString problem;
            if (loadFile(path, outgoing.set, true, problem))
                sets.insert(station.name, outgoing);
            else
                problems << problem;
        }
        if (!problems.isEmpty()) {
            problems << tr("Nothing was sent.");
            return fileProblem(problems.join(u'\n'));
        }
    } else {
        // One station's set on all of them only on purpose.
        if (stations.size() > 1 && !call.parser.isSet(SameSetOption))
            return usage(tr("%1 is one set for %2 stations: give --same-set to send it to each, "
                            "or a folder with a NAME.NUI for each station")
                             .arg(shortened(source))
                             .arg(stations.size()));
        FleetCommands::Outgoing outgoing{{}, source == StandardStream ? QString() : source};
        QString problem;
        if (!loadSet(source, outgoing.set, true, problem))
            return fileProblem(problem);
        for (const Fleet::Target& station : stations)
            sets.insert(station.name, outgoing);
    }
    // Checked as the window checks its form, all before anything is sent.
    if (!call.parser.isSet(ForceOption)) {
        QStringList refusals;
        for (const Fleet::Target& station : stations) {
            const QString refusal =
                SendableSet::refusal(sets.value(station.name).set, station.name);
            if (!refusal.isEmpty())
                refusals << refusal;
        }
        if (!refusals.isEmpty())
            return fileProblem(QStringLiteral("nuvctl: ") + refusals.join(u'\n'));
    }
    if (!to.fleet.isEmpty())
        return fleet(call).write(to.fleet, sets);

    ParameterSet set = sets.value(to.name).set;
    const TransferResult result = transfer(to.port, set, tr("Sending parameters"),
                                           TransferResult::Operation::Write, to.station);
    recordTransfer(to, result, set, sets.value(to.name).source);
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
    if (mode != StationJob::ClockMode::At && !parser.isSet(UnsynchronisedOkOption)) {
        // Every value a station records carries its clock's error: take no time from a PC
        // clock the system does not know to be right.
        const PcClockState state = m_clockState();
        if (!state.right()) {
            m_err << "nuvctl: " << state.problem() << '\n'
                  << tr("A station set from it stamps its records with that error. Enable time "
                        "synchronisation on this PC (systemd-timesyncd, chrony or ntpd) and try "
                        "again, give the time with --at, or give --unsynchronised-ok to set it "
                        "anyway.")
                  << '\n'
                  << Qt::flush;
            return ExitStatus::Failure;
        }
    }
    if (!to.fleet.isEmpty())
        return fleet(call).clock(to.fleet, mode, at, m_clockSeam);

    // Ctrl+C: the pair that has begun is finished; before the first byte nothing is sent.
    const StationJob::Outcome outcome = [&] {
        const StationClaim claim(m_logbook, to.station, to.port);
        if (const std::optional<TransferResult> refused =
                claim.refused(TransferResult::Operation::Clock))
            return StationJob::Outcome{
                ExitStatus::of(*refused), refused->text(), {}, std::nullopt, *refused};
        const RunningFlag running(m_transferRunning);
        return StationJob::clock(to.port, m_pacer, mode, at, m_stop, m_clockSeam);
    }();
    recordTransfer(to, outcome.result, std::nullopt, {}, outcome.text, outcome.said);
    (outcome.status == ExitStatus::Ok ? m_out : m_err) << outcome.text << '\n' << Qt::flush;
    if (m_stop && m_stop->load()) {
        m_err << StationJob::clockStoppedText() << '\n' << Qt::flush;
        return ExitStatus::Stopped;
    }
    return outcome.status;
}

int Nuvctl::show(const Call& call)
{
    ParameterSet set{};
    QString problem;
    // Without exactSize a longer file is accepted and its first 51 bytes are decoded; for a set of
    // the logbook the flag has no effect.
    if (!loadSet(call.arguments[0], set, false, problem))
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
    // The first load reads standard input to its end, which would leave nothing for the second.
    if (call.arguments[0] == StandardStream && call.arguments[1] == StandardStream)
        return usage(tr("standard input (-) can be read only once"));
    ParameterSet a{};
    ParameterSet b{};
    QString problem;
    // The second argument is not loaded when the first fails, so the message is about the first
    // one that could not be read.
    if (!loadSet(call.arguments[0], a, false, problem) ||
        !loadSet(call.arguments[1], b, false, problem))
        return fileProblem(problem);
    const QStringList lines = ParameterReport::differences(a, b);
    for (const QString& line : lines)
        m_out << line << '\n';
    m_out << Qt::flush;
    // The status for differences is 1 and that for an unreadable argument 2, so a script can tell
    // "they differ" from "could not compare".
    return lines.isEmpty() ? ExitStatus::Ok : ExitStatus::Failure;
}

// Writes the raw bytes through m_bytesOut and not through m_out, a text stream that would treat
// them as characters and that under --quiet ends in a string. For the same reason the set still
// comes out of a quiet command.
int Nuvctl::saveToOutput(const ParameterSet& set)
{
    const QByteArray bytes(reinterpret_cast<const char*>(set.data()), qsizetype(set.size()));
    if (!StandardStreams::writeBytes(*m_bytesOut, bytes))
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
    // The defaults survive only when the path does not exist; in the other cases a load replaces
    // them or the command ends.
    ParameterSet set = defaultSet();
    const QFileInfo info(path);
    if (filter) {
        // Standard input to standard output, as a filter in a pipe.
        if (StandardStreams::isTerminal(StandardStreams::descriptor(*m_bytesOut)))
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
        // The link test matters for a link whose target is absent: exists is false for it, and
        // without the test the defaults would be used as if the path were free. loadFile refuses
        // such a link.
        QString problem;
        if (!loadFile(path, set, true, problem))
            return fileProblem(problem);
    }

    // Every assignment is checked before anything is saved: one bad one changes nothing.
    QStringList notes;
    QList<const ParameterFieldEntry*> named;
    for (const QString& assignment : call.arguments.mid(1)) {
        // Split at the first "=", so NAME=a=b gives the value "a=b". NAME= gives an empty value,
        // which is left for setFromText to judge.
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        if (eq < 0)
            return usage(tr("set wants NAME=VALUE, not '%1'").arg(shortened(assignment)));
        const QString name = assignment.left(eq);
        const QString value = assignment.mid(eq + 1);
        const ParameterFieldEntry* field = ParameterFieldTable::find(name);
        if (!field)
            return usage(tr("no field is called '%1' (nuvctl show FILE.NUI lists them)")
                             .arg(shortened(name)));
        // Compared by table entry and not by text, so the test holds however the name was typed.
        // Without it the later of two values would win unnoticed.
        if (named.contains(field))
            return usage(tr("%1 is given twice").arg(shortened(name)));
        named.append(field);
        // Changes the set in memory and says why when it refuses. Each refusal returns before the
        // save, so assignments already made in this loop are dropped with the set. There is no
        // default branch, which lets a compiler warn when a new kind of result has no case.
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
            // The value is read back from the set, so the note shows what was really kept. If a
            // field were eight bits wide, 300 would keep its low bits as 44. The comparison is of
            // text, so a number spelled unlike valueText's form is noted as well.
            const QString stored = ParameterFieldTable::valueText(*field, set);
            if (stored != value)
                notes << QStringLiteral("nuvctl: ") +
                             tr("%1: '%2' is stored as %3").arg(name, shortened(value), stored);
        }
    }

    QString saveProblem;
    if (filter) {
        if (const int status = saveToOutput(set); status != ExitStatus::Ok)
            return status;
    } else if (ParameterFile::save(path, set, &saveProblem) != qint64(set.size())) {
        return fileProblem(FleetCommands::saveFailedText(path, saveProblem));
    }
    // Held back until the set has been written, so a failed save shows its own error and no notes
    // about values that were not stored. Standard error is used because, for a filter, standard
    // output carries the bytes.
    for (const QString& note : notes)
        m_err << note << '\n';
    m_err << Qt::flush;
    return ExitStatus::Ok;
}

bool Nuvctl::loadSet(const QString& argument, ParameterSet& set, bool exactSize, QString& problem)
{
    // The form of the argument decides between logbook and file. This is the common way in for
    // show, diff and write; set and the folder forms call loadFile directly, since they work on
    // files.
    if (!SetReference::isReference(argument))
        return loadFile(argument, set, exactSize, problem);
    const Logbook::Lookup lookup = m_logbook.resolve(argument);
    if (!lookup.entry) {
        problem = QStringLiteral("nuvctl: ") + lookup.problem;
        return false;
    }
    m_recorder->tell(lookup.status); // a damaged logbook set aside on the way
    // Relies on resolve returning only entries that hold a set, as the optional is read without a
    // test.
    set = *lookup.entry->set;
    return true;
}

void Nuvctl::recordTransfer(const Targets& to, const TransferResult& result,
                            const std::optional<ParameterSet>& set, const QString& file,
                            const QString& message, const std::optional<QStringList>& said)
{
    LogEntry entry =
        TransferRecord::entry(LogFrontEnd::Nuvctl, result, to.station, to.port, set, message, said);
    entry.file = file;
    m_recorder->record({entry});
}

// Nuvctl::log is in LogCommand.cpp.

int Nuvctl::restore(const Call& call)
{
    return putBack(call, RestoreCommands::Kind::Restore);
}

int Nuvctl::undo(const Call& call)
{
    return putBack(call, RestoreCommands::Kind::Undo);
}

int Nuvctl::putBack(const Call& call, RestoreCommands::Kind kind)
{
    StationBook book;
    readBook(book);
    const StationBook::Resolution station = book.resolve(call.arguments[0]);
    if (station.kind == StationBook::Resolution::Kind::Unknown)
        return usage(station.problem);
    if (station.kind != StationBook::Resolution::Kind::Station)
        return usage(tr("%1 takes a station of the book, not a port: '%2'")
                         .arg(call.name, shortened(call.arguments[0])));
    RestoreCommands::Request request;
    request.kind = kind;
    request.station = station.name;
    request.port = station.port;
    request.yes = call.parser.isSet(YesOption);
    request.force = call.parser.isSet(ForceOption);
    if (call.parser.isSet(ToOption)) {
        QString problem;
        request.to = SetReference::parse(station.name, call.parser.value(ToOption), problem);
        if (!request.to)
            return usage(problem);
    }
    Targets to;
    to.port = station.port;
    to.name = station.name;
    to.station = station.name;
    RestoreCommands::Seams seams;
    seams.transfer = [&](ParameterSet& set, TransferResult::Operation operation) {
        return transfer(to.port, set,
                        operation == TransferResult::Operation::Read ? tr("Receiving parameters")
                                                                     : tr("Sending parameters"),
                        operation, to.station);
    };
    seams.record = [&](const TransferResult& result, const std::optional<ParameterSet>& set,
                       const QString& file) { recordTransfer(to, result, set, file); };
    seams.ask = m_question;
    return RestoreCommands(m_out, m_err, m_logbook, *m_recorder).run(request, seams);
}

// Ends a check that has nothing to report about stations, with its answer on standard output and
// status 3. Under --json this object is already the command's output, so run finds the string
// filled and adds no second one.
int Nuvctl::couldNotCheck(const Call& call, const QString& problem)
{
    // The monitoring plugins read the line; --json keeps its promise of JSON.
    if (call.parser.isSet(JsonOption))
        m_out << errorJson(problem, ExitStatus::Check::Unknown);
    else
        m_out << DriftCheck::couldNotRun(problem) << '\n';
    m_out << Qt::flush;
    return ExitStatus::Check::Unknown;
}

int Nuvctl::check(const Call& call)
{
    StationBook book;
    readBook(book);
    QString problem;
    // Always as a fleet: one report, whatever the number of stations.
    const QList<Fleet::Target> targets =
        Fleet::targets(call.parser.values(PortOption), call.parser.isSet(AllOption), book, problem);
    if (!problem.isEmpty())
        return usage(problem);
    if (targets.isEmpty())
        return usage(tr("the station book has no stations (%1)").arg(book.path()));

    // What each station should hold, all found before any station is read.
    QHash<QString, FleetCommands::Reference> references;
    const bool againstFolder = call.parser.isSet(AgainstOption);
    const QString folder = call.parser.value(AgainstOption);
    if (againstFolder && !QFileInfo(folder).isDir())
        return usage(tr("--against wants a folder, and %1 is none").arg(shortened(folder)));
    for (const Fleet::Target& target : targets) {
        FleetCommands::Reference reference;
        if (againstFolder) {
            const QString path = QDir(folder).filePath(target.name + QStringLiteral(".NUI"));
            const QFileInfo info(path);
            if (!info.exists() && !info.isSymLink()) {
                reference.note = tr("no %1").arg(path);
            } else {
                ParameterSet set{};
                if (!loadFile(path, set, true, problem)) {
                    return couldNotCheck(call, problem);
                }
                reference.set = set;
                reference.putBack = QStringLiteral("nuvctl write -p %1 %2").arg(target.name, path);
            }
        } else {
            // A port without a station: its own history, by the port's identity.
            const Logbook::Lookup lookup =
                m_logbook.lastWritten(target.station.isEmpty() ? target.port : target.station);
            if (lookup.status.failed()) {
                return couldNotCheck(call, lookup.status.message);
            }
            m_recorder->tell(lookup.status);
            if (lookup.entry)
                reference.set = lookup.entry->set;
            else if (lookup.damaged)
                reference.note = lookup.problem;
            reference.putBack = QStringLiteral("nuvctl restore %1").arg(target.station);
        }
        references.insert(target.name, reference);
    }
    return fleet(call).check(targets, references);
}
