#include "ClockSetter.h"
#include "ExitStatus.h"
#include "FileSizeLimit.h"
#include "LogEntry.h"
#include "LogListing.h"
#include "Logbook.h"
#include "LongHistory.h"
#include "Nuvctl.h"
#include "Pacer.h"
#include "PcClockState.h"
#include "ResourceTexts.h"
#include "SerialPortList.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "StationBook.h"
#include "StationsCommand.h"
#include "TestBytes.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <atomic>
#include <deque>
#include <optional>

namespace {

// Takes the waiting out of transfers; the tests here look at what is sent and said, not at the
// pace.
class NoPauses : public Pacer
{
public:
    void pause(int) override {}
};

// The text must end in Z: without it Qt reads the time as local, and the expected frames would
// depend on the machine's time zone.
ClockSetter::Clock::time_point utc(const char* text)
{
    const QDateTime t = QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs);
    Q_ASSERT(t.isValid());
    return ClockSetter::Clock::time_point(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

// The error is in microseconds: 2000 is 2 ms, 250'000 is 250 ms and 16'000'000 is 16 s, which is
// how the messages below print them.
PcClockState clockState(bool synchronised, qint64 estimatedErrorUs)
{
    PcClockState state;
    state.synchronised = synchronised;
    state.estimatedErrorUs = estimatedErrorUs;
    return state;
}

// Every byte gets the same value, so two sets with different seeds differ at every position and a
// mixed-up set cannot pass for the right one. setOf(0x11) also makes a two-byte value easy to
// predict: 0x1111 is 4369.
ParameterSet setOf(int seed)
{
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(seed);
    return set;
}

// A set the NUV takes, each byte telling where it came from (seed + position).
ParameterSet sendable(int seed)
{
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<std::uint8_t>(seed + int(i));
    set[4] = 4; // alarm_k
    set[5] = 1;
    set[7] = 0; // display_light
    set[8] = 2;
    set[9] = 1;
    return set;
}

QString hex(const ParameterSet& set)
{
    return QString::fromLatin1(toBytes(set).toHex());
}

// An entry as one line: what the tests expect of it, the bytes in hex.
QString described(const LogEntry& e)
{
    // Time, host and user are left out, since they change with the run and the machine. An empty
    // field leaves two bars side by side, as in "nuvctl|read||", and an entry without a set ends
    // in a dash.
    return QStringList{
        e.frontEnd, e.operation, e.station, e.port,
        e.file,     e.outcome,   e.message, e.set ? hex(*e.set) : QStringLiteral("-")}
        .join(u'|');
}

// Gives a successful nuvctl entry with fixed port, host and user; tests that need another kind
// change the fields afterwards. The parameter utc hides the function of that name here, so the
// text is parsed on the spot into milliseconds.
LogEntry stationSet(const char* utc, QLatin1String operation, const ParameterSet& set,
                    const QString& station = QStringLiteral("north"))
{
    LogEntry e;
    e.timeMs = QDateTime::fromString(QLatin1String(utc), Qt::ISODate).toMSecsSinceEpoch();
    e.frontEnd = LogFrontEnd::Nuvctl;
    e.operation = operation;
    e.station = station;
    e.port = QStringLiteral("/dev/pts/7");
    e.host = QStringLiteral("pc");
    e.user = QStringLiteral("op");
    e.outcome = LogOutcome::Ok;
    e.set = set;
    return e;
}

// The sets of north's history: B changes k0, C changes alarm_k; south's its own.
ParameterSet historySet(char which)
{
    // The changes add up: A is all ones, B has 9 at byte 21, C has that and 5 at byte 4.
    // Neighbouring sets therefore differ in one parameter, which the log tests expect as "changed:
    // k0" and then "changed: alarm_k".
    ParameterSet set = setOf(1);
    if (which >= 'B')
        set[21] = 9;
    if (which >= 'C')
        set[4] = 5;
    // D also passes both comparisons above, so this has to come last: it replaces the whole set
    // and drops their two changes.
    if (which == 'D')
        set = setOf(7);
    return set;
}

} // namespace

// The commands in-process, where the device's pace or the PC's clock is not the point.
class TestCtlCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void deviceFailures_data();
    void deviceFailures();
    void progressOnlyWhenAsked();
    void saveFailureOfARead();
    void saveFailuresSayWhy_data();
    void saveFailuresSayWhy();
    void namesInMessagesAreEscaped();
    void jsonAlwaysPrintsAResult_data();
    void jsonAlwaysPrintsAResult();
    void clockChoosesItsSecond_data();
    void clockChoosesItsSecond();
    void clockOnlyFromARightClock_data();
    void clockOnlyFromARightClock();
    void ctrlCDuringClocksFinishesEveryPairBegun();
    void networkPorts_data();
    void networkPorts();
    void networkPortNobodyListensOn();

    void transfersLeaveTheirEntries();
    void aLogbookItCannotWriteNeverStopsATransfer();
    void setsOfTheLogbookAreTakenLikeFiles_data();
    void setsOfTheLogbookAreTakenLikeFiles();
    void writeOfAReferenceSendsThatSet();
    void writeFromAFolderSendsTheStationsOwnFile();
    void theDriftStory();
    void undoPutsBackTheSetBeforeTheLastWrite();
    void restoreSaysThatThePortChanged();
    void damagedEntriesAreNeverSent_data();
    void damagedEntriesAreNeverSent();
    void latestIsTheLastRecordedWhateverTheClock();
    void setsTheNuvCannotTakeAreNotSent_data();
    void setsTheNuvCannotTakeAreNotSent();
    void restoreRefuses_data();
    void restoreRefuses();
    void logListsEntriesWithWhatChanged();
    void logAsJson();
    void logFiltersAndFolds_data();
    void logFiltersAndFolds();
    void logOfAMillionEntriesReadsWhatItPrints();
    void checkAgainstTheLastWrite_data();
    void checkAgainstTheLastWrite();
    void quietSaysNothingOnSuccess_data();
    void quietSaysNothingOnSuccess();
    void stationsEditTheBook_data();
    void stationsEditTheBook();
    void stationsEditAgainAfterAChangeMeanwhile();

private:
    int run(const QStringList& arguments);
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QList<LogEntry> recorded() const;
    void writeBook();
    // The simulated device keeps answering its own set: after a write it holds what was sent.
    void holdWhatWasSent() { m_device->setParameterSet(m_device->lastWritten()); }
    // The history of north the reference tests take their sets from.
    void recordHistory();

    std::unique_ptr<SimulatedNuv> m_device;
    QTemporaryDir m_dir;
    // The order of these members matters: they are built from top to bottom, and the streams need
    // the strings, while m_nuvctl needs the streams, the pacer and the port list. A text stream on
    // a string appends straight to it, so clearing the string is enough to begin a new capture.
    QString m_out;
    QString m_err;
    QTextStream m_outStream{&m_out};
    QTextStream m_errStream{&m_err};
    NoPauses m_pacer;
    SerialPortList m_ports;
    Nuvctl m_nuvctl{m_outStream, m_errStream, m_pacer, m_ports};
    QString m_logbook;
    // Goes up by one in each init, so the first row works with logbook-1.sqlite and config-1. The
    // other names in m_dir are shared: a file such as f.NUI is still there in later rows until a
    // test rewrites or removes it.
    int m_case = 0;
};

void TestCtlCommands::init()
{
    m_device = std::make_unique<SimulatedNuv>();
    m_out.clear();
    m_err.clear();
    m_nuvctl.setShowProgress(false);
    m_nuvctl.setClockSeam({});
    // Never the terminal the tests may run on: nobody answers unless a case does.
    m_nuvctl.setQuestion([](const QString&) { return std::optional<bool>(); });
    // The machines that run the tests report an unsynchronised clock: the tests that use the
    // PC's clock say which state they mean.
    m_nuvctl.setClockState([] { return clockState(true, 2000); });
    m_nuvctl.setStopFlags(nullptr, nullptr);
    // Each case its own logbook and its own book.
    m_logbook = path(QStringLiteral("logbook-%1.sqlite").arg(++m_case));
    m_nuvctl.setLogbook(m_logbook);
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config-%1").arg(m_case)).toLocal8Bit());
}

// Opens the logbook file afresh instead of asking m_nuvctl, so the tests see what really reached
// the disk. The newest entry is expected last.
QList<LogEntry> TestCtlCommands::recorded() const
{
    QList<LogEntry> entries;
    for (const Logbook::Record& record : Logbook(m_logbook).entries().records)
        entries << record.entry;
    return entries;
}

// north leads to the simulated device; spare names a path where nothing exists, so opening it
// fails. Tests that use station names call this before run().
void TestCtlCommands::writeBook()
{
    StationBook book;
    book.setStations({{"north", m_device->portName(), {}}, {"spare", path("spare-port"), {}}});
    QVERIFY(book.save());
}

// For north, @latest is C, @-1 is B and @-2 is A. D is newer than all three but belongs to south,
// so it shows up at once if stations get mixed. B is the only write, which the restore and log
// tests rely on.
void TestCtlCommands::recordHistory()
{
    QVERIFY(
        !Logbook(m_logbook)
             .record(QList<LogEntry>{
                 stationSet("2026-03-01T08:00:00Z", LogOperation::Read, historySet('A')),
                 stationSet("2026-03-02T08:00:00Z", LogOperation::Write, historySet('B')),
                 stationSet("2026-03-03T08:00:00Z", LogOperation::Read, historySet('C')),
                 stationSet("2026-03-03T09:00:00Z", LogOperation::Read, historySet('D'), "south"),
             })
             .failed());
}

// QtTest calls this after failed and skipped rows too, so a device does not outlive its row.
void TestCtlCommands::cleanup()
{
    m_device.reset();
}

void TestCtlCommands::networkPorts_data()
{
    // The enumerator travels as an int, which a data column takes without further declarations;
    // the test casts it back. The fault column of deviceFailures works the same way.
    QTest::addColumn<int>("kind");
    for (auto kind :
         {SerialServerProcess::Kind::Ser2NetRaw, SerialServerProcess::Kind::Ser2NetRfc2217})
        QTest::newRow(qPrintable(SerialServerProcess::label(kind))) << int(kind);
}

void TestCtlCommands::networkPorts()
{
    QFETCH(int, kind);
    if (SerialServerProcess::program(SerialServerProcess::Kind(kind)).isEmpty())
        QSKIP("ser2net is not installed");
    SerialServerProcess server(SerialServerProcess::Kind(kind), m_device->portName());
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));

    // 0xFF is Telnet's escape, 0x0D its line end: both must travel as they are.
    ParameterSet set{};
    for (std::size_t i = 0; i < set.size(); ++i)
        set[i] = std::uint8_t(0xF0 + i % 16);
    set[7] = 0x0D;
    set[8] = 0xFF;
    m_device->setParameterSet(set);
    const QString file = m_dir.filePath("net.NUI");
    QCOMPARE(run({"read", "-p", server.portName(), "-o", file}), int(ExitStatus::Ok));
    QCOMPARE(readFile(file), toBytes(set));

    set[20] = 0xFF;
    set[21] = 0x0D;
    QVERIFY(writeFile(file, toBytes(set)));
    QCOMPARE(run({"write", "--force", "-p", server.portName(), file}), int(ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(set));

    m_device->clearReceived();
    QCOMPARE(run({"clock", "-p", server.portName(), "--at", "2026-05-24 13:05:09"}),
             int(ExitStatus::Ok));
    QVERIFY(m_device->waitForReceived(12, 3000));
    QCOMPARE(toBytes(m_device->receivedBytes()).toHex(), QByteArray("0218051aff1b010d0509ff1b"));
}

void TestCtlCommands::networkPortNobodyListensOn()
{
    // On the loopback address a port without a listener refuses at once, so the test need not sit
    // through a timeout. The message must give the system's reason first and then a hint with the
    // host and port taken from the name.
    const quint16 port = SerialServerProcess::freePort();
    const QString name = QStringLiteral("rfc2217://127.0.0.1:%1").arg(port);
    QCOMPARE(run({"read", "-p", name, "-o", m_dir.filePath("none.NUI")}), int(ExitStatus::Failure));
    QCOMPARE(m_err, QStringLiteral("Unable to open com port (Connection refused)\nNothing listens "
                                   "at 127.0.0.1:%1: is the serial server on, and is the port "
                                   "number right?\n")
                        .arg(port));
}

// Puts the program's name in front, where argv has it. The texts of earlier commands in the same
// test stay in m_out and m_err.
int TestCtlCommands::run(const QStringList& arguments)
{
    return m_nuvctl.run(QStringList{"nuvctl"} + arguments);
}

void TestCtlCommands::stationsEditTheBook_data()
{
    // The book before (a comment, a line it cannot use and two stations), the arguments after
    // "stations", the exit status, the book after (unchanged when the command failed), and
    // what standard error says.
    const QByteArray book = "; the north array\n"
                            "[north]\n"
                            "port=/dev/ttyNUV0\n"
                            "bogus line\n"
                            "\n"
                            "[Süd]\n"
                            "port=rfc2217://10.2.0.5:4001\n"
                            "note=roof hut\n";
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("says");
    QTest::newRow("add, a name of two words, with a note")
        << book
        << QStringList{"add", "Nord H\u00FCtte", "/dev/ttyNUV1", "--note", "key at the office"} << 0
        << book + "\n[Nord Hütte]\nport=/dev/ttyNUV1\nnote=key at the office\n"
        << "";
    QTest::newRow("add, a name taken, its accent written apart")
        << book << QStringList{"add", "Su\u0308d", "/dev/ttyNUV1"} << 2 << book
        << "there is a station “Süd” already";
    QTest::newRow("add, a port that reads as a station's name")
        << book << QStringList{"add", "west", "box"} << 2 << book << "would be taken for";
    QTest::newRow("add, a bad name")
        << book << QStringList{"add", "a/b", "/dev/ttyNUV1"} << 2 << book << "not “a/b”";
    QTest::newRow("remove") << book << QStringList{"remove", "north"} << 0
                            << QByteArray("; the north array\n"
                                          "bogus line\n"
                                          "\n"
                                          "[Süd]\n"
                                          "port=rfc2217://10.2.0.5:4001\n"
                                          "note=roof hut\n")
                            << "";
    QTest::newRow("remove, no such station")
        << book << QStringList{"remove", "east"} << 2 << book << "has no station “east”";
    QTest::newRow("rename, keeping port and note")
        << book << QStringList{"rename", "S\u00FCd", "S\u00FCd 2"} << 0
        << QByteArray(book).replace("[Süd]", "[Süd 2]") << "";
    QTest::newRow("rename onto a name taken")
        << book << QStringList{"rename", "north", "S\u00FCd"} << 2 << book << "already";
    QTest::newRow("rename, no such station")
        << book << QStringList{"rename", "east", "west"} << 2 << book << "has no station";
    QTest::newRow("list") << book << QStringList{} << 0 << book << "";
    QTest::newRow("a note without add") << book << QStringList{"remove", "north", "--note", "x"}
                                        << 2 << book << "--note goes with stations add";
    QTest::newRow("unknown") << book << QStringList{"move", "north"} << 2 << book
                             << "unknown stations command 'move'";
    QTest::newRow("add into a book that is not there yet")
        << QByteArray() << QStringList{"add", "north", "socket://box:4001"} << 0
        << QByteArray("[north]\nport=socket://box:4001\n") << "";
}

void TestCtlCommands::stationsEditTheBook()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, after);
    QFETCH(QString, says);
    const QString bookPath = StationBook::defaultPath();
    QVERIFY(bookPath.startsWith(m_dir.path())); // never the user's own
    if (!before.isEmpty())
        QVERIFY(writeFile(bookPath, before));
    QCOMPARE(run(QStringList{"stations"} + arguments), status);
    QCOMPARE(readFile(bookPath), after.isEmpty() ? QByteArray("<unreadable>") : after);
    // The line the book cannot use is said by every command that reads it.
    QString said = m_err;
    if (!before.isEmpty() && status == 0)
        QVERIFY2(said.contains(u"stations.ini:4: not a line of the form KEY=VALUE\n"),
                 qPrintable(said));
    said.remove(QRegularExpression(QStringLiteral("nuvctl: [^\n]*stations.ini:4: [^\n]*\n")));
    if (says.isEmpty())
        QCOMPARE(said, QString());
    else
        QVERIFY2(said.contains(says), qPrintable(said));
    if (arguments.isEmpty())
        QCOMPARE(m_out,
                 QStringLiteral("north\t/dev/ttyNUV0\nSüd\trfc2217://10.2.0.5:4001\troof hut\n"));
    else
        QCOMPARE(m_out, QString());
}

void TestCtlCommands::stationsEditAgainAfterAChangeMeanwhile()
{
    // Another program adds a station between nuvctl's read and its save: nuvctl reads the
    // book again and makes its edit on that, so neither change is lost.
    const QString bookPath = StationBook::defaultPath();
    QVERIFY(bookPath.startsWith(m_dir.path()));
    QVERIFY(writeFile(bookPath, "[north]\nport=/dev/ttyNUV0\n"));
    StationBook book;
    StationsCommand command(book, m_outStream, m_errStream, [](const QString&) { return 2; });
    int saves = 0;
    command.beforeSave = [&] {
        if (++saves == 1)
            QVERIFY(writeFile(bookPath, "[north]\nport=/dev/ttyNUV0\n[east]\nport=/dev/ttyNUV2\n"));
    };
    QCOMPARE(command.run({"rename", "north", "Nord"}, std::nullopt), 0);
    QCOMPARE(saves, 2);
    QCOMPARE(readFile(bookPath),
             QByteArray("[Nord]\nport=/dev/ttyNUV0\n[east]\nport=/dev/ttyNUV2\n"));

    // One that changes the book before every save: given up, nothing written over it.
    command.beforeSave = [&] {
        QVERIFY(writeFile(bookPath, QByteArray("[n]\nport=/dev/ttyNUV0\n; ") +
                                        QByteArray::number(++saves) + "\n"));
    };
    QVERIFY(writeFile(bookPath, "[n]\nport=/dev/ttyNUV0\n"));
    QCOMPARE(command.run({"remove", "n"}, std::nullopt), 2);
    QVERIFY2(m_err.contains("kept changing"), qPrintable(m_err));
    QVERIFY(readFile(bookPath).startsWith("[n]\n"));
}

void TestCtlCommands::deviceFailures_data()
{
    // The rows keep two kinds of failure apart: bytes that arrive but differ give "Error while
    // reading" or "writing", and bytes that do not arrive give "NUV does not respond!". Where a
    // message ends in a line break, nothing may follow it on that line; the last row stops at the
    // bracket because the system's reason varies.
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("message");
    QTest::newRow("read, copies differ") << "read" << int(SimulatedNuv::Fault::SecondCopyDiffers)
                                         << 17 << "Error while reading parameter set!\n";
    QTest::newRow("read, short answer")
        << "read" << int(SimulatedNuv::Fault::AnswerOnlyN) << 70 << "NUV does not respond!\n";
    QTest::newRow("write, echo differs") << "write" << int(SimulatedNuv::Fault::EchoDiffers) << 50
                                         << "Error while writing parameter set!\n";
    QTest::newRow("write, no echo")
        << "write" << int(SimulatedNuv::Fault::Silent) << 0 << "NUV does not respond!\n";
    QTest::newRow("write, device gone")
        << "write" << int(SimulatedNuv::Fault::HangUpAfterN) << 20
        << "function failed ("; // the write or the next read notices
}

void TestCtlCommands::deviceFailures()
{
    QFETCH(QString, command);
    QFETCH(int, fault);
    QFETCH(int, n);
    QFETCH(QString, message);
    m_device->setFault(SimulatedNuv::Fault(fault), n);
    const QString file = m_dir.filePath("f.NUI");
    // The rows share the folder, so an f.NUI left by an earlier row would look like something the
    // failed read had saved.
    QFile::remove(file);
    if (command == "write") {
        // The file was just removed, so set has to make it from nothing; it is here only to give
        // write something to send.
        QVERIFY(run({"set", file, "k0=12"}) == ExitStatus::Ok);
        QVERIFY(run({"write", "-p", m_device->portName(), file}) == ExitStatus::Failure);
    } else {
        QVERIFY(run({"read", "-p", m_device->portName(), "-o", file}) == ExitStatus::Failure);
        QVERIFY2(!QFile::exists(file), "a failed read saves nothing");
    }
    QVERIFY2(m_err.contains(message) && m_err.endsWith('\n'), qPrintable(m_err));
    // For the write rows the text of the set command is still in here, so this also shows that set
    // prints nothing on standard output.
    QVERIFY(m_out.isEmpty());
}

void TestCtlCommands::progressOnlyWhenAsked()
{
    const QString file = m_dir.filePath("p.NUI");
    QVERIFY(run({"set", file, "k0=12"}) == ExitStatus::Ok);
    m_nuvctl.setShowProgress(true);
    QCOMPARE(run({"write", "-p", m_device->portName(), file}), int(ExitStatus::Ok));
    // Each step starts with a carriage return, so a terminal overwrites the figure in place. Since
    // m_err was not cleared after set, this start also means that set said nothing on standard
    // error.
    QVERIFY(m_err.startsWith("\rSending parameters 0 %\rSending parameters 1 %"));
    // The last figure may be 99 or 100. What counts is the line break after it, so that the next
    // text begins on a line of its own.
    QVERIFY(m_err.endsWith("\rSending parameters 100 %\n") ||
            m_err.endsWith("\rSending parameters 99 %\n"));
    QCOMPARE(m_out, QStringLiteral("Parameter write successful...\n"));
}

void TestCtlCommands::saveFailureOfARead()
{
    ParameterSet set{};
    set[3] = 0x33;
    m_device->setParameterSet(set);
    const QString file = m_dir.filePath("no-such-folder/f.NUI");
    // The device answered, so this is not Failure: a file that cannot be saved counts as a usage
    // error. The missing folder is not made, neither by read nor by set below.
    QCOMPARE(run({"read", "-p", m_device->portName(), "-o", file}), int(ExitStatus::UsageError));
    QVERIFY(m_err.startsWith("Error while saving parameter set! ("));
    QCOMPARE(run({"set", file, "k0=1"}), int(ExitStatus::UsageError));
    QVERIFY(m_err.contains("Error while saving parameter set! ("));
}

void TestCtlCommands::saveFailuresSayWhy_data()
{
    // DIR/ stands for the test folder; "north" is the simulated device, "spare" a port that
    // is not there.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("diskFull"); // every write past 50 bytes fails, as on a full disk
    QTest::addColumn<QString>("says");  // the line that says it, on either stream
    QTest::newRow("one station, no such folder")
        << QStringList{"read", "-p", "north", "-o", "DIR/no-such-folder/f.NUI"} << false
        << "Error while saving parameter set! (DIR/no-such-folder/f.NUI: No such file or "
           "directory)";
    // The size limit makes a write fail with EFBIG, whose text is "File too large"; a disk that is
    // really full would give another reason. With --all the target is a folder, the file is named
    // after the station, and the line starts with the station's name and a tab.
    QTest::newRow("a fleet, disk full")
        << QStringList{"read", "--all", "-o", "DIR/backup"} << true
        << "north\tError while saving parameter set! (DIR/backup/north.NUI: File too large)";
    QTest::newRow("a fleet into a file")
        << QStringList{"read", "--all", "-o", "DIR/a-file"} << false
        << "Error while saving parameter set! (DIR/a-file: not "
           "a folder)";
}

void TestCtlCommands::saveFailuresSayWhy()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, diskFull);
    QFETCH(QString, says);
    // With the limit on, north has to stand for the server's port, so that case saves a book of
    // its own further down.
    if (!diskFull)
        writeBook();
    // On a full disk north is reached through a server: a local port's lock file (Qt's) is
    // longer than the limit that fails the save, a network port's is not.
    std::unique_ptr<SerialServerProcess> server;
    if (diskFull) {
        const auto kind = SerialServerProcess::Kind::SocatRaw;
        if (SerialServerProcess::program(kind).isEmpty())
            QSKIP("socat is not installed");
        server = std::make_unique<SerialServerProcess>(kind, m_device->portName());
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
        StationBook book;
        book.setStations({{"north", server->portName(), {}}});
        QVERIFY(book.save());
    }
    QVERIFY(writeFile(path("a-file"), "not a folder"));
    QVERIFY(QDir().mkpath(path("backup")));
    const QString dir = m_dir.path() + u'/';
    for (QString& argument : arguments)
        argument.replace("DIR/", dir);
    says.replace("DIR/", dir);
    int status = -1;
    {
        // The limit holds for the whole process, so the book, the files and the server are made
        // before it. The inner block ends it right after the command, before the checks below,
        // whose own output may be longer than 50 bytes.
        std::optional<FileSizeLimit> limit;
        if (diskFull)
            limit.emplace(50);
        status = run(arguments);
    }
    QVERIFY2(status == int(ExitStatus::UsageError), qPrintable(m_out + "|" + m_err));
    QVERIFY2((m_out + m_err).contains(says), qPrintable(m_out + "|" + m_err));
}

void TestCtlCommands::namesInMessagesAreEscaped()
{
    // A file name with a newline and a right-to-left override: one line, in order.
    const QString name = path(QString("a\nb\u202E.NUI"));
    QCOMPARE(run({"show", name}), int(ExitStatus::UsageError));
    // The expected text holds a backslash and an n where the name holds a real line break, and the
    // code of the override in place of the character. A file name thus cannot split a message in
    // two or turn its order round.
    QCOMPARE(m_err, "Error while loading parameter set! (" + path("a\\nb\\u202E.NUI") +
                        ": not a readable file)\n");
}

void TestCtlCommands::jsonAlwaysPrintsAResult_data()
{
    // DIR/ stands for the test folder, PORT for the device's port.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("silent"); // the device does not answer
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error"); // in the object's "error"; empty: a result, no error
    QTest::newRow("read into a file")
        << QStringList{"read", "-p", "PORT", "-o", "DIR/f.NUI"} << false << 0 << "";
    QTest::newRow("read into a folder that is not there")
        << QStringList{"read", "-p", "PORT", "-o", "DIR/none/f.NUI"} << false << 2
        << "No such file or directory";
    QTest::newRow("a fleet into a file")
        << QStringList{"read", "-p", "PORT", "-p", "spare", "-o", "DIR/a-file"} << false << 2
        << "not a folder";
    QTest::newRow("a device that does not answer")
        << QStringList{"read", "-p", "PORT"} << true << 1 << "NUV does not respond!";
    QTest::newRow("the clock not synchronised")
        << QStringList{"clock", "-p", "PORT"} << false << 1 << "not synchronised";
    // Even when the command itself is unknown, --json must be noticed, or the caller would find
    // nothing to parse.
    QTest::newRow("an unknown command")
        << QStringList{"frob"} << false << 2 << "unknown command 'frob'";
    // Here --json is itself the mistake: diff does not take it, yet the refusal still has to come
    // as JSON.
    QTest::newRow("an option the command does not take")
        << QStringList{"diff", "DIR/a", "DIR/b"} << false << 2 << "diff takes no option 'json'";
    QTest::newRow("an unknown option")
        << QStringList{"read", "-p", "PORT", "--frob"} << false << 2 << "frob";
    QTest::newRow("a file that is not there")
        << QStringList{"show", "DIR/none.NUI"} << false << 2 << "none.NUI";
    // check answers its own misuse with 3 where the other commands use 2, because for check 2
    // already means a station that cannot be reached.
    QTest::newRow("check against no folder")
        << QStringList{"check", "-p", "PORT", "--against", "DIR/none"} << false << 3
        << "--against wants a folder";
}

void TestCtlCommands::jsonAlwaysPrintsAResult()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, silent);
    QFETCH(int, status);
    QFETCH(QString, error);
    writeBook();
    QVERIFY(writeFile(path("a-file"), "not a folder"));
    if (silent)
        m_device->setFault(SimulatedNuv::Fault::Silent);
    // Set for every row, but it decides just the clock row, which gives no --at and so depends on
    // the PC's clock.
    m_nuvctl.setClockState([] { return clockState(false, 16'000'000); });
    for (QString& argument : arguments) {
        argument.replace("DIR/", m_dir.path() + u'/');
        argument.replace("PORT", m_device->portName());
    }
    QCOMPARE(run(arguments + QStringList{"--json"}), status);
    // Standard output is one JSON document whatever happened; what went wrong is also said
    // on standard error, as without --json.
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(m_out.toUtf8(), &parse);
    QVERIFY2(parse.error == QJsonParseError::NoError, qPrintable(m_out));
    if (error.isEmpty()) {
        QVERIFY(document.isObject());
        QVERIFY(!document.object().contains("error"));
        return;
    }
    const QJsonObject object = document.object();
    // QJsonObject keeps its keys sorted, so the expected list is in alphabetical order. Comparing
    // all keys also shows that a failure brings no half-finished result along.
    QCOMPARE(object.keys(), (QStringList{"error", "exit", "ok"}));
    QCOMPARE(object.value("ok"), QJsonValue(false));
    QCOMPARE(object.value("exit"), QJsonValue(status));
    QVERIFY2(object.value("error").toString().contains(error), qPrintable(m_out));
    // The pointer to --help is meant for someone at a terminal and stays out of the JSON text.
    QVERIFY(!object.value("error").toString().contains("Try 'nuvctl --help'"));
    QVERIFY2(m_err.contains(error), qPrintable(m_err));
}

void TestCtlCommands::clockChoosesItsSecond_data()
{
    QTest::addColumn<QStringList>("clockReadings"); // what the PC's clock says, call by call
    QTest::addColumn<QString>("boundary");          // the moment the time frame waits for
    QTest::addColumn<QByteArray>("frames");
    // The frames carry the moment waited for, not the moment of sending: at 23:59:59.500 on 31
    // December the date is already 01 01 1B, the first of January 2027, and the time is 00 00 00.
    // Taking the date from now would leave the device a day behind.
    QTest::newRow("half a second before midnight")
        << QStringList{"2026-12-31T23:59:59.500Z"} << "2027-01-01T00:00:00.000Z"
        << QByteArray::fromHex("0201011BFF1B"
                               "01000000FF1B");
    QTest::newRow("just after a second began")
        << QStringList{"2026-06-01T12:00:00.000Z"} << "2026-06-01T12:00:01.000Z"
        << QByteArray::fromHex("0201061AFF1B"
                               "010C0001FF1B");
    // Only 200 ms are left before 12:00:01, too few for the date frame, so the second after it is
    // taken and the time frame ends in 02.
    QTest::newRow("too near the next second for the date")
        << QStringList{"2026-06-01T12:00:00.800Z"} << "2026-06-01T12:00:02.000Z"
        << QByteArray::fromHex("0201061AFF1B"
                               "010C0002FF1B");
    // The first reading aims at 12:00:01, but the next one is already 12:00:01.100, so that second
    // is lost. The date goes out again for the new target, 12:00:02, and the time frame is sent
    // once. Both date frames are alike because the day has not changed.
    QTest::newRow("date frame overran its second")
        << QStringList{"2026-06-01T12:00:00.500Z", "2026-06-01T12:00:01.100Z",
                       "2026-06-01T12:00:01.100Z", "2026-06-01T12:00:01.200Z"}
        << "2026-06-01T12:00:02.000Z"
        << QByteArray::fromHex("0201061AFF1B"
                               "0201061AFF1B"
                               "010C0002FF1B");
}

void TestCtlCommands::clockChoosesItsSecond()
{
    QFETCH(QStringList, clockReadings);
    QFETCH(QString, boundary);
    QFETCH(QByteArray, frames);
    std::deque<ClockSetter::Clock::time_point> readings;
    for (const QString& r : clockReadings)
        readings.push_back(utc(qPrintable(r)));
    QList<ClockSetter::Clock::time_point> waits;
    std::size_t receivedAtWait = 0;
    // The seam gets the setter before it is used and swaps its clock and its sleep. Both lambdas
    // hold references to this test's variables, so they may be called no later than the end of
    // run().
    m_nuvctl.setClockSeam([&](ClockSetter& setter) {
        setter.now = [&] {
            const auto t = readings.front();
            // The last reading is never removed: it repeats for as long as the setter asks, so a
            // row need not know how many calls there will be.
            if (readings.size() > 1)
                readings.pop_front();
            return t;
        };
        setter.sleepUntil = [&](ClockSetter::Clock::time_point t) {
            waits << t;
            // Does not sleep, but lets the date frames arrive: all bytes except the six of the
            // time frame, so 12 - 6 = 6, or 18 - 6 = 12 in the overrun row. The count taken next
            // then shows that no byte of the time frame left before the boundary.
            m_device->waitForReceived(std::size_t(frames.size()) - 6, 2000);
            receivedAtWait = m_device->receivedBytes().size();
        };
    });
    QCOMPARE(run({"clock", "-p", m_device->portName()}), int(ExitStatus::Ok));
    QVERIFY(m_device->waitForReceived(std::size_t(frames.size()), 2000));
    QCOMPARE(toBytes(m_device->receivedBytes()).toHex(), frames.toHex());
    // One wait, for the boundary, inside the time frame's link and after every date frame.
    QCOMPARE(waits.size(), 1);
    QVERIFY(waits.first() == utc(qPrintable(boundary)));
    QCOMPARE(receivedAtWait, std::size_t(frames.size()) - 6);
}

void TestCtlCommands::clockOnlyFromARightClock_data()
{
    QTest::addColumn<bool>("synchronised");
    QTest::addColumn<qint64>("estimatedErrorUs");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says"); // on standard error; empty: nothing
    const QStringList none;
    const QStringList override{"--unsynchronised-ok"};
    const QStringList at{"--at", "2026-05-24 13:05:09"};
    QTest::newRow("synchronised") << true << qint64(2000) << none << 0 << "";
    QTest::newRow("synchronised, --local")
        << true << qint64(2000) << QStringList{"--local"} << 0 << "";
    QTest::newRow("unsynchronised") << false << qint64(16'000'000) << none << 1
                                    << "not synchronised with a time server; the system "
                                       "estimates its error at 16 s";
    QTest::newRow("unsynchronised, --local")
        << false << qint64(16'000'000) << QStringList{"--local"} << 1 << "estimates its error";
    // Being synchronised is not enough: the estimated error counts too. 2 ms passes, 250 ms is
    // refused.
    QTest::newRow("synchronised, but 250 ms off")
        << true << qint64(250'000) << none << 1 << "may be off by 250 ms";
    QTest::newRow("unsynchronised, overridden")
        << false << qint64(16'000'000) << override << 0 << "";
    // With --at the time comes from the command line, so the state of the PC's clock does not
    // matter and no override is needed.
    QTest::newRow("unsynchronised, a time given") << false << qint64(16'000'000) << at << 0 << "";
}

void TestCtlCommands::clockOnlyFromARightClock()
{
    QFETCH(bool, synchronised);
    QFETCH(qint64, estimatedErrorUs);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, says);
    m_nuvctl.setClockState([=] { return clockState(synchronised, estimatedErrorUs); });
    // The wait for the second is none of this test's business.
    m_nuvctl.setClockSeam([](ClockSetter& setter) { setter.sleepUntil = [](auto) {}; });
    QCOMPARE(run(QStringList{"clock", "-p", m_device->portName()} + options), status);
    if (status == 0) {
        QVERIFY2(m_err.isEmpty(), qPrintable(m_err));
        QVERIFY(m_out.startsWith("Date and time set to "));
        // Two frames of six bytes. The setter still reads the real clock here, so their values
        // change from run to run and just their arrival is checked.
        QVERIFY(m_device->waitForReceived(12, 2000));
        return;
    }
    QVERIFY(m_out.isEmpty());
    const QStringList lines = m_err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("nuvctl: ") && lines[0].contains(says), qPrintable(lines[0]));
    // The remedy: what to do about the clock, and how to go on anyway.
    QVERIFY2(lines[1].contains("Enable time synchronisation") &&
                 lines[1].contains("--unsynchronised-ok") && lines[1].contains("--at"),
             qPrintable(lines[1]));
}

void TestCtlCommands::transfersLeaveTheirEntries()
{
    writeBook();
    const QString port = m_device->portName();
    m_device->setParameterSet(setOf(0x11));
    QCOMPARE(run({"read", "-p", "north", "-o", path("f.NUI")}), int(ExitStatus::Ok));
    QCOMPARE(run({"read", "-p", port}), int(ExitStatus::Ok)); // by its port: still north's
    QVERIFY(writeFile(path("g.NUI"), toBytes(setOf(0x22))));
    QCOMPARE(run({"write", "--force", "-p", "north", path("g.NUI")}), int(ExitStatus::Ok));
    QCOMPARE(run({"clock", "-p", "north", "--at", "2026-05-24 13:05:09"}), int(ExitStatus::Ok));
    m_device->setFault(SimulatedNuv::Fault::Silent);
    QCOMPARE(run({"read", "-p", "north"}), int(ExitStatus::Failure));
    m_device->setFault(SimulatedNuv::Fault::EchoDiffers, 3);
    QCOMPARE(run({"write", "--force", "-p", "north", path("g.NUI")}), int(ExitStatus::Failure));
    QCOMPARE(run({"clock", "-p", "spare", "--at", "2026-05-24 13:05:09"}),
             int(ExitStatus::Failure));

    QStringList lines;
    for (const LogEntry& e : recorded())
        lines << described(e);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(
        lines.mid(0, 6),
        (QStringList{
            "nuvctl|read|north|" + port + "|" + path("f.NUI") +
                "|ok|Parameter read successful...|" + hex(setOf(0x11)),
            "nuvctl|read|north|" + port + "||ok|Parameter read successful...|" + hex(setOf(0x11)),
            "nuvctl|write|north|" + port + "|" + path("g.NUI") +
                "|ok|Parameter write successful...|" + hex(setOf(0x22)),
            "nuvctl|clock|north|" + port + "||ok|Date and time set to 2026-05-24 13:05:09|-",
            "nuvctl|read|north|" + port + "||no-answer|NUV does not respond!|-",
            "nuvctl|write|north|" + port + "|" + path("g.NUI") +
                "|write-error|Error while writing parameter set!|-",
        }));
    QVERIFY2(lines[6].startsWith("nuvctl|clock|spare|" + path("spare-port") +
                                 "||link-error|Unable to open com port ("),
             qPrintable(lines[6]));
}

void TestCtlCommands::aLogbookItCannotWriteNeverStopsATransfer()
{
    // Even root cannot make a folder where a file stands.
    QVERIFY(writeFile(path("data"), "a file where the folder should be\n"));
    const QString logbook = path("data/NUV_Ini/logbook.sqlite");
    m_nuvctl.setLogbook(logbook);
    m_device->setParameterSet(setOf(0x11));
    // The second run uses the same Nuvctl object, so it shows that the warning comes back in the
    // next run, while the count below shows that it comes once in each.
    for (int i = 0; i < 2; ++i) {
        m_out.clear();
        m_err.clear();
        QCOMPARE(run({"read", "-p", m_device->portName(), "-o", path("f.NUI")}),
                 int(ExitStatus::Ok));
        QCOMPARE(readFile(path("f.NUI")), toBytes(setOf(0x11)));
        QCOMPARE(m_out, QStringLiteral("Parameter read successful...\n"));
        // Said on standard error, once a run.
        QCOMPARE(m_err.count(u'\n'), 1);
        QVERIFY2(m_err.startsWith("nuvctl: The logbook " + logbook + " could not be written: "),
                 qPrintable(m_err));
    }
}

void TestCtlCommands::setsOfTheLogbookAreTakenLikeFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("sameAs"); // the same command on the files A.NUI to D.NUI
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says"); // on standard error, when it fails
    QTest::newRow("the latest") << QStringList{"show", "north@latest"}
                                << QStringList{"show", "C.NUI"} << 0 << "";
    QTest::newRow("the one before")
        << QStringList{"show", "north@-1"} << QStringList{"show", "B.NUI"} << 0 << "";
    // A date means the last set from before that day. B was written on 2 March itself, so
    // north@2026-03-02 goes back to A of 1 March; north@2026-03-03 likewise gives B, not C.
    QTest::newRow("the last before a day")
        << QStringList{"show", "north@2026-03-02"} << QStringList{"show", "A.NUI"} << 0 << "";
    QTest::newRow("a write counts")
        << QStringList{"show", "north@2026-03-03"} << QStringList{"show", "B.NUI"} << 0 << "";
    QTest::newRow("as JSON") << QStringList{"show", "--json", "north@-2"}
                             << QStringList{"show", "--json", "A.NUI"} << 0 << "";
    QTest::newRow("another station")
        << QStringList{"show", "south@latest"} << QStringList{"show", "D.NUI"} << 0 << "";
    // diff ends with 1 when the sets differ and 0 when they are equal, so 1 is no failure here and
    // standard error stays empty.
    QTest::newRow("diff of two") << QStringList{"diff", "north@latest", "north@-1"}
                                 << QStringList{"diff", "C.NUI", "B.NUI"} << 1 << "";
    QTest::newRow("diff with a file") << QStringList{"diff", "north@-1", "B.NUI"}
                                      << QStringList{"diff", "B.NUI", "B.NUI"} << 0 << "";
    // north has three sets, from @latest to @-2, so -3 is one step too far. The message names the
    // oldest reference that does work.
    QTest::newRow("too far back")
        << QStringList{"show", "north@-3"} << QStringList{} << 2
        << "north@-3: the logbook does not go back that far; the oldest set of north is north@-2";
    QTest::newRow("before the first")
        << QStringList{"show", "north@2026-03-01"} << QStringList{} << 2
        << "the logbook holds no set of north from before 2026-03-01";
    QTest::newRow("no such day") << QStringList{"diff", "B.NUI", "north@2026-02-30"}
                                 << QStringList{} << 2 << "2026-02-30 is not a day of the calendar";
    QTest::newRow("no such station") << QStringList{"show", "east@latest"} << QStringList{} << 2
                                     << "the logbook holds no set of east";
    // A path in front turns the text into a file name even though it contains an @, which is how a
    // file of such a name can still be opened.
    QTest::newRow("a file of that name")
        << QStringList{"show", "./north@latest"} << QStringList{} << 2
        << "Error while loading parameter set! (./north@latest";
}

void TestCtlCommands::setsOfTheLogbookAreTakenLikeFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, sameAs);
    QFETCH(int, status);
    QFETCH(QString, says);
    recordHistory();
    for (const char which : {'A', 'B', 'C', 'D'})
        QVERIFY(writeFile(path(QStringLiteral("%1.NUI").arg(which)), toBytes(historySet(which))));
    // The rows name their files without a folder, so the current folder has to be the test's. It
    // stays changed for the tests that follow, which build full paths.
    QDir::setCurrent(m_dir.path());
    QCOMPARE(run(arguments), status);
    if (!says.isEmpty()) {
        QVERIFY(m_out.isEmpty());
        QVERIFY2(m_err.contains(says), qPrintable(m_err));
        return;
    }
    QVERIFY2(m_err.isEmpty(), qPrintable(m_err));
    const QString out = m_out;
    m_out.clear();
    // The same command on plain files must give the same status and the same text to the letter,
    // so the output cannot depend on where a set came from.
    QCOMPARE(run(sameAs), status);
    QCOMPARE(out, m_out);
}

void TestCtlCommands::writeOfAReferenceSendsThatSet()
{
    writeBook();
    recordHistory();
    // The date picks A although B and C are newer, so sending simply the latest set would be
    // noticed. The entry keeps the reference as it was typed in the place of a file name.
    QCOMPARE(run({"write", "-p", "north", "north@2026-03-02"}), int(ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(historySet('A')));
    const LogEntry last = recorded().last();
    QCOMPARE(described(last), "nuvctl|write|north|" + m_device->portName() +
                                  "|north@2026-03-02|ok|Parameter write successful...|" +
                                  hex(historySet('A')));

    // One station's set to two only on purpose.
    m_device->clearReceived();
    m_err.clear();
    QCOMPARE(run({"write", "-p", "north", "-p", "spare", "north@latest"}),
             int(ExitStatus::UsageError));
    QVERIFY2(m_err.contains("north@latest is one set for 2 stations: give --same-set"),
             qPrintable(m_err));
    // A byte sent by mistake needs a moment to reach the simulated device; without the pause the
    // check could pass too early. The other tests that expect no bytes pause for the same reason.
    QTest::qWait(50);
    QVERIFY(m_device->receivedBytes().empty());
}

void TestCtlCommands::ctrlCDuringClocksFinishesEveryPairBegun()
{
    // Four stations: two begin their pair, then Ctrl+C comes while they wait for the second;
    // the other two only now reach their first byte.
    std::vector<std::unique_ptr<SimulatedNuv>> devices;
    QString book;
    for (int i = 0; i < 4; ++i) {
        devices.push_back(std::make_unique<SimulatedNuv>());
        book += QStringLiteral("[s%1]\nport=%2\n").arg(i).arg(devices.back()->portName());
    }
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    // Puts the folder back on every way out, including the early return of a failed check.
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", config); });
    QVERIFY(writeFile(m_dir.filePath("config/NUV_Ini/stations.ini"), book.toUtf8()));

    // stop stands for Ctrl+C; running is set by run() and tells whether a stop would be heeded at
    // that moment. Both are read and written from several threads, hence the atomics.
    std::atomic_bool stop{false};
    std::atomic_bool running{false};
    m_nuvctl.setStopFlags(&stop, &running);
    std::atomic_int begun{0};
    std::atomic_bool stoppableThroughout{true};
    std::atomic_int waiting{0};
    m_nuvctl.setClockSeam([&](ClockSetter& setter) {
        // The seam runs once for each station, and the first two to get here are the early ones,
        // whichever stations they are. That is why the checks at the end count the stations that
        // were set and do not name them.
        const bool early = begun.fetch_add(1) < 2;
        // Each setter has its own counter, so a late one is held at its first look at the clock
        // and nowhere else. The clock stands at .500, which makes 12:00:01 the second all of them
        // aim at.
        setter.now = [&stop, early, calls = 0]() mutable {
            // The late ones reach their first byte only once Ctrl+C has come.
            while (!early && calls == 0 && !stop.load())
                QThread::msleep(1);
            ++calls;
            return utc("2026-06-01T12:00:00.500Z");
        };
        setter.sleepUntil = [&](ClockSetter::Clock::time_point) {
            // Ctrl+C once both early dates are out and their time frames wait for the second.
            if (!running.load())
                stoppableThroughout = false;
            waiting.fetch_add(1);
            // Each early setter waits for the other one, so that Ctrl+C comes when both dates are
            // out. This works only because the stations run at the same time: one after the other,
            // the first would wait here for ever.
            while (waiting.load() < 2)
                QThread::msleep(1);
            stop = true;
        };
    });

    QCOMPARE(run({"clock", "--all"}), int(ExitStatus::Stopped));
    const QStringList lines = m_out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    int set = 0;
    // The results come in the order of the book, whatever order the stations finished in, so line
    // i belongs to device i.
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const QString line = lines.value(qsizetype(i));
        QVERIFY2(line.startsWith(QStringLiteral("s%1\t").arg(i)), qPrintable(line));
        QTest::qWait(20);
        const QByteArray bytes = toBytes(devices[i]->receivedBytes());
        // A station is either set completely, with the date and the time frame, or has not
        // received one byte. A date without its time must not occur.
        if (line.contains("Date and time set to 2026-06-01 12:00:01 UTC")) {
            ++set;
            QCOMPARE(bytes.toHex(), QByteArray("0201061aff1b010c0001ff1b"));
        } else {
            QVERIFY2(line.contains(Resource::ClockStoppedBeforeSending.toString()),
                     qPrintable(line));
            QVERIFY(bytes.isEmpty());
        }
    }
    QCOMPARE(set, 2);
    QVERIFY2(m_err.contains("Stopped by Ctrl+C"), qPrintable(m_err));
    QVERIFY(stoppableThroughout.load());
    // Once the command is over nobody heeds a stop any more, so the flag has to be down again.
    QVERIFY(!running.load());
}

void TestCtlCommands::writeFromAFolderSendsTheStationsOwnFile()
{
    writeBook();
    QVERIFY(QDir().mkpath(path("backup")));
    QVERIFY(writeFile(path("backup/spare.NUI"), toBytes(setOf(0x44))));
    QCOMPARE(run({"write", "-p", "north", path("backup")}), int(ExitStatus::UsageError));
    QCOMPARE(m_err, "Error while loading parameter set! (" + path("backup/north.NUI") +
                        ": not a readable file)\nNothing was sent.\n");
    QTest::qWait(50);
    QVERIFY(m_device->receivedBytes().empty());

    QVERIFY(writeFile(path("backup/north.NUI"), toBytes(setOf(0x33))));
    QCOMPARE(run({"write", "--force", "-p", "north", path("backup")}), int(ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(setOf(0x33)));
    QCOMPARE(recorded().last().file, path("backup/north.NUI"));
}

void TestCtlCommands::theDriftStory()
{
    writeBook();
    m_nuvctl.setQuestion([](const QString&) { return std::nullopt; }); // no terminal
    m_device->setParameterSet(sendable(0x60));                         // as it came
    const ParameterSet conf = sendable(0x10);
    QVERIFY(writeFile(path("conf.NUI"), toBytes(conf)));
    QCOMPARE(run({"write", "-p", "north", path("conf.NUI")}), int(ExitStatus::Ok));
    holdWhatWasSent();
    const LogEntry written = recorded().last();

    // A colleague changes it from another PC; this logbook never hears of it.
    ParameterSet colleague = conf;
    colleague[4] = 7; // alarm_k
    colleague[7] = 1; // display_light
    m_device->setParameterSet(colleague);
    m_out.clear();
    QCOMPARE(run({"check", "-p", "north"}), int(ExitStatus::Check::Differs));
    QVERIFY2(m_out.endsWith("north\tdiffers\talarm_k: 4 -> 7; display_light: off -> on\tput "
                            "back: nuvctl restore north\n"),
             qPrintable(m_out));

    // Without --yes and nobody to ask: shown, nothing sent.
    const int writes = m_device->writesCompleted();
    m_out.clear();
    m_err.clear();
    QCOMPARE(run({"restore", "north"}), int(ExitStatus::UsageError));
    QCOMPARE(m_device->writesCompleted(), writes);
    QCOMPARE(m_out, QStringLiteral("north: the set it should hold, written on %1 by %2@%3 "
                                   "(nuvctl), entry %4.\n  alarm_k: 7 -> 4\n  display_light: on "
                                   "-> off\n")
                        .arg(written.timeText(), written.user, written.host)
                        .arg(written.id));
    QVERIFY2(m_err.contains("restore sends only when told to: give --yes to send without being "
                            "asked. Nothing was sent."),
             qPrintable(m_err));

    // With --yes: the set last written, and check finds it so.
    QCOMPARE(run({"restore", "north", "--yes"}), int(ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(conf));
    QCOMPARE(recorded().last().file, QStringLiteral("north@written"));
    holdWhatWasSent();
    m_out.clear();
    QCOMPARE(run({"check", "-p", "north"}), int(ExitStatus::Check::Same));
    // Holding it already, it is sent nothing.
    m_out.clear();
    QCOMPARE(run({"restore", "north", "--yes"}), int(ExitStatus::Ok));
    QCOMPARE(m_device->writesCompleted(), writes + 1);
    QVERIFY2(m_out.endsWith("north holds that set already; nothing was sent.\n"),
             qPrintable(m_out));

    // NAME@written names that set wherever a set is taken.
    m_out.clear();
    QCOMPARE(run({"diff", "north@written", path("conf.NUI")}), int(ExitStatus::Ok));
    QCOMPARE(run({"show", "north@written"}), int(ExitStatus::Ok));
    const QString shown = m_out;
    m_out.clear();
    QCOMPARE(run({"show", path("conf.NUI")}), int(ExitStatus::Ok));
    QCOMPARE(shown, m_out);

    // undo: what it held before its last write, the colleague's set the restore read.
    m_out.clear();
    QCOMPARE(run({"undo", "north", "--yes"}), int(ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(colleague));
    QVERIFY2(m_out.contains("north: the set it held before its last write"), qPrintable(m_out));
}

void TestCtlCommands::undoPutsBackTheSetBeforeTheLastWrite()
{
    writeBook();
    m_device->setParameterSet(sendable(0x41));
    QCOMPARE(run({"read", "-p", "north"}), int(ExitStatus::Ok));
    QVERIFY(writeFile(path("wrong.NUI"), toBytes(sendable(0x52))));
    QCOMPARE(run({"write", "-p", "north", path("wrong.NUI")}), int(ExitStatus::Ok));
    holdWhatWasSent();
    const QList<LogEntry> before = recorded();

    // Asked on a terminal: no sends nothing, yes sends.
    QStringList asked;
    bool answer = false;
    m_nuvctl.setQuestion([&](const QString& question) {
        asked << question;
        return std::optional<bool>(answer);
    });
    m_out.clear();
    m_err.clear();
    QCOMPARE(run({"undo", "north"}), int(ExitStatus::UsageError));
    QCOMPARE(asked, QStringList{"Send it to north?"});
    QVERIFY(m_out.endsWith("Nothing was sent.\n"));
    answer = true;
    m_out.clear();
    QCOMPARE(run({"undo", "north"}), int(ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(sendable(0x41)));
    QVERIFY2(m_out.startsWith(QStringLiteral("north: the set it held before its last write (%1), "
                                             "read on %2 by ")
                                  .arg(before[1].timeText(), before[0].timeText())),
             qPrintable(m_out));
    QVERIFY(m_out.endsWith("Parameter write successful...\n"));
    QVERIFY2(m_err.isEmpty(), qPrintable(m_err));
    // The read that showed what would change is recorded, then the write.
    const QList<LogEntry> after = recorded();
    QCOMPARE(after.size(), before.size() + 3); // the no's read, the yes's read and write
    QCOMPARE(described(after.last()),
             "nuvctl|write|north|" + m_device->portName() + "|north@" + before[0].timeText() +
                 "|ok|Parameter write successful...|" + hex(sendable(0x41)));

    // A set of the logbook by when: the latest before this write is the wrong one's read.
    holdWhatWasSent();
    QCOMPARE(run({"restore", "north", "--to", "-1", "--yes"}), int(ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(sendable(0x52)));
    QCOMPARE(recorded().last().file, QStringLiteral("north@-1"));
}

void TestCtlCommands::restoreSaysThatThePortChanged()
{
    writeBook();
    LogEntry old = stationSet("2026-03-01T08:00:00Z", LogOperation::Write, sendable(0x20));
    old.port = QStringLiteral("/dev/ttyNUV3");
    QVERIFY(!Logbook(m_logbook).record(old).failed());
    m_device->setParameterSet(sendable(0x30));
    QCOMPARE(run({"restore", "north", "--yes"}), int(ExitStatus::Ok));
    QVERIFY2(m_out.contains("north: the set it should hold, written on "
                            "2026-03-01T08:00:00.000Z by op@pc (nuvctl), entry 1.\nnorth was on "
                            "/dev/ttyNUV3 then; its port is " +
                            m_device->portName() + " now.\n"),
             qPrintable(m_out));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(sendable(0x20)));
}

void TestCtlCommands::damagedEntriesAreNeverSent_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("bytes stored as text") << "bytes = CAST(bytes AS TEXT)";
    QTest::newRow("50 bytes") << "bytes = substr(bytes, 1, 50)";
    QTest::newRow("52 bytes") << "bytes = CAST(bytes || x'00' AS BLOB)";
    QTest::newRow("one flipped bit")
        << "bytes = CAST(substr(bytes, 1, 20) || x'00' || substr(bytes, 22) AS BLOB)";
    QTest::newRow("no bytes") << "bytes = NULL";
}

void TestCtlCommands::damagedEntriesAreNeverSent()
{
    QFETCH(QString, damage);
    writeBook();
    m_nuvctl.setQuestion([](const QString&) { return std::optional<bool>(true); });
    QVERIFY(!Logbook(m_logbook)
                 .record(QList<LogEntry>{
                     stationSet("2026-03-01T08:00:00Z", LogOperation::Read, sendable(0x20)),
                     stationSet("2026-03-02T08:00:00Z", LogOperation::Write, sendable(0x30)),
                 })
                 .failed());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "damage");
        db.setDatabaseName(m_logbook);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA ignore_check_constraints = ON"));
        QVERIFY(query.exec("UPDATE entry SET " + damage + " WHERE id = 2"));
    }
    QSqlDatabase::removeDatabase("damage");
    m_device->setParameterSet(sendable(0x40));

    const QString says = "entry 2 of the logbook (write of north, 2026-03-02T08:00:00.000Z) is "
                         "damaged: ";
    for (const QStringList& arguments :
         {QStringList{"restore", "north", "--yes"}, QStringList{"undo", "north", "--yes"},
          QStringList{"write", "-p", "north", "north@latest"},
          QStringList{"write", "-p", "north", "north@written"}, QStringList{"show", "north@latest"},
          QStringList{"diff", "north@-1", "north@latest"}}) {
        m_out.clear();
        m_err.clear();
        QCOMPARE(run(arguments), int(ExitStatus::UsageError));
        QVERIFY2(m_err.contains(says) && m_err.contains("Name another set (nuvctl log north lists "
                                                        "them), or read the station again."),
                 qPrintable(arguments.join(u' ') + ": " + m_err));
        QVERIFY(m_out.isEmpty());
    }
    QTest::qWait(50);
    QVERIFY(m_device->receivedBytes().empty());
    // The listing shows it as damaged; check says why it has nothing to compare with.
    QCOMPARE(run({"log", "north"}), int(ExitStatus::Ok));
    QVERIFY2(m_out.contains("\tDAMAGED, never used: "), qPrintable(m_out));
    m_out.clear();
    QCOMPARE(run({"check", "-p", "north"}), int(ExitStatus::Check::Unknown));
    QVERIFY2(m_out.contains(says), qPrintable(m_out));
    // The set before it is still there to take.
    QCOMPARE(run({"write", "-p", "north", "north@-1"}), int(ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(sendable(0x20)));
}

void TestCtlCommands::latestIsTheLastRecordedWhateverTheClock()
{
    writeBook();
    // The PC's clock a day ahead for the first write, then put right.
    QVERIFY(!Logbook(m_logbook)
                 .record(stationSet("2026-03-03T08:00:00Z", LogOperation::Write, sendable(0x20)))
                 .failed());
    QVERIFY(!Logbook(m_logbook)
                 .record(stationSet("2026-03-02T08:10:00Z", LogOperation::Write, sendable(0x30)))
                 .failed());
    QVERIFY(writeFile(path("later.NUI"), toBytes(sendable(0x30))));
    for (const char* reference : {"north@latest", "north@written"}) {
        QCOMPARE(run({"diff", reference, path("later.NUI")}), int(ExitStatus::Ok));
    }
    m_device->setParameterSet(sendable(0x30));
    QCOMPARE(run({"check", "-p", "north"}), int(ExitStatus::Check::Same));
    m_out.clear();
    QCOMPARE(run({"log", "north"}), int(ExitStatus::Ok));
    const QStringList lines = m_out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3); // and check's read, the newest
    QVERIFY2(lines[1].startsWith("2026-03-02T08:10:00.000Z\tnorth\t@-1\twrite\tok\tnuvctl\top@"
                                 "pc\t(the PC's clock went back) changed: "),
             qPrintable(lines[1]));
}

void TestCtlCommands::setsTheNuvCannotTakeAreNotSent_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("write") << QStringList{"write", "-p", "north", "ZEROS"};
    QTest::newRow("write to several")
        << QStringList{"write", "-p", "north", "-p", "spare", "--same-set", "ZEROS"};
    QTest::newRow("restore") << QStringList{"restore", "north", "--yes"};
    QTest::newRow("undo") << QStringList{"undo", "north", "--yes"};
}

void TestCtlCommands::setsTheNuvCannotTakeAreNotSent()
{
    QFETCH(QStringList, arguments);
    writeBook();
    const ParameterSet zeros{};
    QVERIFY(writeFile(path("zeros.NUI"), toBytes(zeros)));
    // What a blank station held, and a write of it, as the logbook may hold them.
    QVERIFY(!Logbook(m_logbook)
                 .record(QList<LogEntry>{
                     stationSet("2026-03-01T08:00:00Z", LogOperation::Read, zeros),
                     stationSet("2026-03-02T08:00:00Z", LogOperation::Write, zeros),
                     stationSet("2026-03-02T09:00:00Z", LogOperation::Write, sendable(0x20)),
                 })
                 .failed());
    if (arguments[0] == u"restore")
        QVERIFY(!Logbook(m_logbook)
                     .record(stationSet("2026-03-02T10:00:00Z", LogOperation::Write, zeros))
                     .failed());
    arguments.replaceInStrings("ZEROS", path("zeros.NUI"));
    m_device->setParameterSet(sendable(0x40));

    QCOMPARE(run(arguments), int(ExitStatus::UsageError));
    QVERIFY2(m_err.contains("The NUV cannot take the set for north; nothing was sent:\n  alarm_k "
                            "holds 0, outside 1 to 9; the NUV would get 0\n") &&
                 m_err.contains("Give --force to send it anyway."),
             qPrintable(m_err));
    QTest::qWait(50);
    QVERIFY(m_device->receivedBytes().empty());

    m_err.clear();
    QCOMPARE(run(arguments + QStringList{"--force"}),
             int(arguments.contains("spare") ? ExitStatus::Failure : ExitStatus::Ok));
    QCOMPARE(toBytes(m_device->lastWritten()), toBytes(zeros));
}

void TestCtlCommands::restoreRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("says");
    QTest::newRow("never written") << QStringList{"restore", "north"} << false
                                   << "The logbook holds no successful write to north.";
    QTest::newRow("undo, never written")
        << QStringList{"undo", "north"} << false << "The logbook holds no write to north.";
    QTest::newRow("before the first set") << QStringList{"restore", "north", "--to", "2026-01-01"}
                                          << true << "holds no set of north from before";
    QTest::newRow("a malformed when") << QStringList{"restore", "north", "--to", "yesterday"}
                                      << true << "after the @ comes latest, written, -N or a date";
    QTest::newRow("a port") << QStringList{"restore", "PORT"} << true
                            << "restore takes a station of the book, not a port";
    QTest::newRow("no such station")
        << QStringList{"restore", "east"} << true << "no station or port named 'east'";
}

void TestCtlCommands::restoreRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, history);
    QFETCH(QString, says);
    writeBook();
    if (history)
        recordHistory();
    arguments.replaceInStrings(QStringLiteral("PORT"), m_device->portName());
    // The refusals have to come before the port is used: usage error, nothing on standard output
    // and, after the pause, nothing at the device.
    QCOMPARE(run(arguments), int(ExitStatus::UsageError));
    QVERIFY2(m_err.contains(says), qPrintable(m_err));
    QVERIFY(m_out.isEmpty());
    QTest::qWait(50);
    QVERIFY(m_device->receivedBytes().empty());
}

void TestCtlCommands::logListsEntriesWithWhatChanged()
{
    recordHistory();
    LogEntry clock = stationSet("2026-03-02T09:00:00Z", LogOperation::Clock, {});
    clock.set.reset();
    clock.message = QStringLiteral("Date and time set to 2026-03-02 09:00:00 UTC");
    LogEntry silent = stationSet("2026-03-02T10:00:00Z", LogOperation::Read, {});
    silent.set.reset();
    silent.outcome = LogOutcome::NoAnswer;
    silent.message = QStringLiteral("NUV does not respond!");
    LogEntry port = stationSet("2026-03-03T10:00:00Z", LogOperation::Read, setOf(3), {});
    port.port = QStringLiteral("/dev/pts/8");
    LogEntry save = stationSet("2026-03-03T11:00:00Z", LogOperation::FileSave, setOf(3), {});
    save.port.clear();
    save.frontEnd = LogFrontEnd::Window;
    save.file = QStringLiteral("/home/op/a.NUI");
    QVERIFY(!Logbook(m_logbook).record(QList<LogEntry>{clock, silent, port, save}).failed());

    // Newest first by the order of recording; the index of each set in its own column. The
    // clock and the silent read came after the history, with times before it, so the PC's
    // clock went back in between.
    const QString who = QStringLiteral("\tnuvctl\top@pc\t");
    QCOMPARE(run({"log"}), int(ExitStatus::Ok));
    QCOMPARE(
        m_out.split(u'\n'),
        (QStringList{
            "2026-03-03T11:00:00.000Z\t/home/op/a.NUI\t\tfile-save\tok\twindow\top@pc\t",
            "2026-03-03T10:00:00.000Z\t/dev/pts/8\t@-0\tread\tok" + who + "first set",
            "2026-03-02T10:00:00.000Z\tnorth\t\tread\tno-answer" + who + "NUV does not respond!",
            "2026-03-02T09:00:00.000Z\tnorth\t\tclock\tok" + who +
                "(the PC's clock went back) Date and time set to 2026-03-02 09:00:00 UTC",
            "2026-03-03T09:00:00.000Z\tsouth\t@-0\tread\tok" + who + "first set",
            "2026-03-03T08:00:00.000Z\tnorth\t@-0\tread\tok" + who + "changed: alarm_k",
            "2026-03-02T08:00:00.000Z\tnorth\t@-1\twrite\tok" + who + "changed: k0",
            "2026-03-01T08:00:00.000Z\tnorth\t@-2\tread\tok" + who + "first set",
            "",
        }));
    QVERIFY(m_err.isEmpty());

    // Some stations from a moment on: the oldest listed still says what it changed.
    m_out.clear();
    QCOMPARE(run({"log", "north", "/dev/pts/8", "--since", "2026-03-02T08:00:00Z"}),
             int(ExitStatus::Ok));
    const QStringList lines = m_out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[4].endsWith("\tchanged: k0"));
    QVERIFY(lines[0].startsWith("2026-03-03T10:00:00.000Z\t/dev/pts/8\t"));
    m_out.clear();
    QCOMPARE(run({"log", "--since", "2026-03-03"}), int(ExitStatus::Ok));
    QCOMPARE(m_out.count(u'\n'), 4);
    m_out.clear();
    QCOMPARE(run({"log", "east"}), int(ExitStatus::Ok));
    QVERIFY(m_out.isEmpty());
    for (const QStringList& wrong :
         {QStringList{"log", "--since", "March"}, QStringList{"log", "--until", "2026-13-01"},
          QStringList{"log", "--kind", "load"}, QStringList{"log", "-n", "many"},
          QStringList{"log", "--changes", "--all-reads"}}) {
        m_err.clear();
        QCOMPARE(run(wrong), int(ExitStatus::UsageError));
        QVERIFY2(!m_err.isEmpty(), qPrintable(wrong.join(u' ')));
    }
}

void TestCtlCommands::logFiltersAndFolds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines"); // day, index, what changed
    const QString folded1 = "no change in 2 reads since 2026-03-07T08:00:00.000Z";
    const QString folded2 = "no change in 2 reads since 2026-03-02T08:00:00.000Z";
    const QString clock = "Date and time set to 2026-03-06 08:00:00 UTC";
    const QString silent = "NUV does not respond!";
    QTest::newRow("unchanged reads folded")
        << QStringList{"log", "north"}
        << QStringList{
               "03-09 @-0 changed: alarm_k", "03-08 @-1..-2 " + folded1, "03-06  " + clock,
               "03-05  " + silent,           "03-04 @-3 changed: k0",    "03-03 @-4..-5 " + folded2,
               "03-01 @-6 first set"};
    QTest::newRow("--all-reads") << QStringList{"log", "north", "--all-reads"}
                                 << QStringList{
                                        "03-09 @-0 changed: alarm_k", "03-08 @-1 no change",
                                        "03-07 @-2 no change",        "03-06  " + clock,
                                        "03-05  " + silent,           "03-04 @-3 changed: k0",
                                        "03-03 @-4 no change",        "03-02 @-5 no change",
                                        "03-01 @-6 first set"};
    QTest::newRow("--changes") << QStringList{"log", "north", "--changes"}
                               << QStringList{"03-09 @-0 changed: alarm_k", "03-06  " + clock,
                                              "03-04 @-3 changed: k0", "03-01 @-6 first set"};
    QTest::newRow("-n 3") << QStringList{"log", "-n", "3"}
                          << QStringList{"03-09 @-0 changed: alarm_k", "03-08 @-1..-2 " + folded1,
                                         "03-06  " + clock};
    QTest::newRow("-n 0") << QStringList{"log", "-n", "0"} << QStringList{};
    QTest::newRow("--kind write") << QStringList{"log", "--kind", "write"}
                                  << QStringList{"03-04 @-3 changed: k0"};
    QTest::newRow("--kind read,clock")
        << QStringList{"log", "--kind", "read,clock", "-n", "4"}
        << QStringList{"03-09 @-0 changed: alarm_k", "03-08 @-1..-2 " + folded1, "03-06  " + clock,
                       "03-05  " + silent};
    QTest::newRow("--until a day")
        << QStringList{"log", "--until", "2026-03-04"}
        << QStringList{"03-04 @-3 changed: k0", "03-03 @-4..-5 " + folded2, "03-01 @-6 first set"};
    QTest::newRow("--until a moment")
        << QStringList{"log", "--until", "2026-03-04T08:00:00Z"}
        << QStringList{"03-03 @-4..-5 " + folded2, "03-01 @-6 first set"};
    QTest::newRow("--since --until")
        << QStringList{"log", "--since", "2026-03-03", "--until", "2026-03-07"}
        << QStringList{"03-07 @-2 no change", "03-06  " + clock, "03-05  " + silent,
                       "03-04 @-3 changed: k0", "03-03 @-4 no change"};
    QTest::newRow("--fields") << QStringList{"log", "--fields", "-n", "1"}
                              << QStringList{"03-09 @-0 alarm_k 1 -> 5"};
}

void TestCtlCommands::logFiltersAndFolds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    LogEntry clock = stationSet("2026-03-06T08:00:00Z", LogOperation::Clock, {});
    clock.set.reset();
    clock.said = QStringList{LogSaid::ClockUtc.toString(), "2026-03-06 08:00:00"};
    LogEntry silent = stationSet("2026-03-05T08:00:00Z", LogOperation::Read, {});
    silent.set.reset();
    silent.outcome = LogOutcome::NoAnswer;
    silent.said = QStringList();
    QVERIFY(!Logbook(m_logbook)
                 .record(QList<LogEntry>{
                     stationSet("2026-03-01T08:00:00Z", LogOperation::Read, historySet('A')),
                     stationSet("2026-03-02T08:00:00Z", LogOperation::Read, historySet('A')),
                     stationSet("2026-03-03T08:00:00Z", LogOperation::Read, historySet('A')),
                     stationSet("2026-03-04T08:00:00Z", LogOperation::Write, historySet('B')),
                     silent,
                     clock,
                     stationSet("2026-03-07T08:00:00Z", LogOperation::Read, historySet('B')),
                     stationSet("2026-03-08T08:00:00Z", LogOperation::Read, historySet('B')),
                     stationSet("2026-03-09T08:00:00Z", LogOperation::Read, historySet('C')),
                 })
                 .failed());
    QCOMPARE(run(arguments), int(ExitStatus::Ok));
    QStringList got;
    for (const QString& line : m_out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        QCOMPARE(cells.size(), 8);
        got << cells[0].mid(5, 5) + u' ' + cells[2] + u' ' + cells[7];
    }
    QCOMPARE(got, lines);

    // The same content as JSON.
    m_out.clear();
    QCOMPARE(run(arguments << "--json"), int(ExitStatus::Ok));
    const QJsonArray entries = QJsonDocument::fromJson(m_out.toUtf8()).array();
    QCOMPARE(entries.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonObject entry = entries[i].toObject();
        const QString index = lines[i].section(u' ', 1, 1);
        QCOMPARE(entry.value("index").isNull(), index.isEmpty());
        if (!index.isEmpty())
            QCOMPARE(QStringLiteral("@-%1").arg(entry.value("index").toInt()),
                     index.section(QStringLiteral(".."), 0, 0));
        QCOMPARE(entry.value("count").toInt() > 1, lines[i].contains("reads since"));
    }
}

void TestCtlCommands::logOfAMillionEntriesReadsWhatItPrints()
{
    // Under the sanitizers a tenth: the same fixture, only slower to read.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr qint64 Count = 100000;
#else
    constexpr qint64 Count = 1000000;
#endif
    QVERIFY(fillLongHistory(Logbook(m_logbook), Count));
    QCOMPARE(run({"log", "-n", "20"}), int(ExitStatus::Ok));
    QCOMPARE(m_out.count(u'\n'), 20);
    QVERIFY(m_out.startsWith(
        QStringLiteral("%1\tstation0\t@-0\tread\t")
            .arg(Logbook(m_logbook).newest({}, {}, 1).entries.first().record.entry.timeText())));
    // The lines printed and what they folded, not the logbook.
    QTextStream out(&m_out);
    LogListing listing(out);
    LogListing::Options options;
    options.newest = 20;
    QVERIFY(!listing.print(Logbook(m_logbook), {}, options).failed());
    QVERIFY2(listing.rowsRead() < 60, qPrintable(QString::number(listing.rowsRead())));
    options.newest = 2000;
    m_out.clear();
    QVERIFY(
        !listing.print(Logbook(m_logbook), {{"station0"}, {}, {}, {"write"}}, options).failed());
    QCOMPARE(m_out.count(u'\n'), 2000);
    QVERIFY2(listing.rowsRead() < 25000, qPrintable(QString::number(listing.rowsRead())));
}

void TestCtlCommands::logAsJson()
{
    QCOMPARE(run({"log", "--json"}), int(ExitStatus::Ok));
    QCOMPARE(m_out, QStringLiteral("[]\n")); // no logbook yet
    recordHistory();
    m_out.clear();
    QCOMPARE(run({"log", "--json", "north", "--fields"}), int(ExitStatus::Ok));
    QJsonParseError error{};
    const QJsonArray entries = QJsonDocument::fromJson(m_out.toUtf8(), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(entries.size(), 3);
    const QJsonObject newest = entries[0].toObject();
    QCOMPARE(newest.keys(),
             (QStringList{"bytes", "changed", "changes", "count", "file", "front_end", "host",
                          "index", "message", "oldest_time", "operation", "outcome", "port",
                          "station", "time", "user"}));
    QCOMPARE(newest.value("time").toString(), QStringLiteral("2026-03-03T08:00:00.000Z"));
    QCOMPARE(newest.value("station").toString(), QStringLiteral("north"));
    QCOMPARE(newest.value("bytes").toString(), hex(historySet('C')));
    QCOMPARE(newest.value("index").toInt(), 0);
    QCOMPARE(newest.value("changes").toArray(),
             (QJsonArray{QJsonObject{{"field", "alarm_k"}, {"old", "1"}, {"new", "5"}}}));
    QCOMPARE(entries[1].toObject().value("changed").toArray(), QJsonArray{"k0"});
    QCOMPARE(entries[1].toObject().value("operation").toString(), QStringLiteral("write"));
    QCOMPARE(entries[1].toObject().value("index").toInt(), 1);
    QVERIFY(entries[2].toObject().value("changed").isNull());
}

void TestCtlCommands::checkAgainstTheLastWrite_data()
{
    QTest::addColumn<QString>("reference"); // written, other, read-only, folder, no-file, none
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    const QString counts =
        QStringLiteral(" | same=%1 differs=%2 unreachable=%3 never_written=%4\n");
    QTest::newRow("same") << "written" << QStringList{"check", "-p", "north"} << 0
                          << "NUV OK - 1 same" + counts.arg(1).arg(0).arg(0).arg(0) +
                                 "north\tsame\n";
    QTest::newRow("differs") << "other" << QStringList{"check", "-p", "north"} << 1
                             << "NUV WARNING - 1 differs, 0 same" +
                                    counts.arg(0).arg(1).arg(0).arg(0) +
                                    "north\tdiffers\tk0: 4352 nT -> 4369 nT\tput back: nuvctl "
                                    "restore north\n";
    QTest::newRow("read, never written")
        << "read-only" << QStringList{"check", "-p", "north"} << 3
        << "NUV UNKNOWN - 1 never written, 0 same" + counts.arg(0).arg(0).arg(0).arg(1) +
               "north\tnever written\n";
    QTest::newRow("silent") << "silent" << QStringList{"check", "-p", "north"} << 2
                            << "NUV CRITICAL - 1 unreachable, 0 same" +
                                   counts.arg(0).arg(0).arg(1).arg(0) +
                                   "north\tunreachable\tNUV does not respond!\n";
    QTest::newRow("against a folder")
        << "folder" << QStringList{"check", "-p", "north", "--against", "DIR"} << 0
        << "NUV OK - 1 same" + counts.arg(1).arg(0).arg(0).arg(0) + "north\tsame\n";
    QTest::newRow("against a folder without the file")
        << "written" << QStringList{"check", "-p", "north", "--against", "DIR"} << 3
        << "NUV UNKNOWN - 1 never written, 0 same" + counts.arg(0).arg(0).arg(0).arg(1) +
               "north\tnever written\tno DIR/north.NUI\n";
    QTest::newRow("a port not in the book")
        << "written" << QStringList{"check", "-p", "PORT"} << 3
        << "NUV UNKNOWN - 1 never written, 0 same" + counts.arg(0).arg(0).arg(0).arg(1) +
               "PORT-NAME\tnever written\n";
    QTest::newRow("no station named") << "written" << QStringList{"check"} << 3 << "";
    QTest::newRow("an unknown option")
        << "written" << QStringList{"check", "--all", "--verbose"} << 3 << "";
    QTest::newRow("a folder that is none")
        << "written" << QStringList{"check", "--all", "--against", "DIR/north.NUI"} << 3 << "";
}

void TestCtlCommands::checkAgainstTheLastWrite()
{
    QFETCH(QString, reference);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    writeBook();
    m_device->setParameterSet(setOf(0x11));
    ParameterSet other = setOf(0x11);
    other[21] = 0;
    // A folder for each row: with a shared one, the north.NUI of the folder row would still be
    // there for the row that needs it to be missing.
    const QString dir = path(QStringLiteral("backup-%1").arg(m_case));
    QVERIFY(QDir().mkpath(dir));
    if (reference == "folder")
        QVERIFY(writeFile(dir + "/north.NUI", toBytes(setOf(0x11))));
    if (reference == "silent")
        m_device->setFault(SimulatedNuv::Fault::Silent);
    LogEntry last = stationSet("2026-03-01T08:00:00Z",
                               reference == "read-only" ? LogOperation::Read : LogOperation::Write,
                               reference == "other" ? other : setOf(0x11));
    QVERIFY(!Logbook(m_logbook).record(last).failed());
    const QString portName = QFileInfo(m_device->portName()).fileName();
    arguments.replaceInStrings(QStringLiteral("DIR"), dir);
    arguments.replaceInStrings(QStringLiteral("PORT"), m_device->portName());
    out.replace(QStringLiteral("DIR"), dir).replace(QStringLiteral("PORT-NAME"), portName);

    QCOMPARE(run(arguments), status);
    QCOMPARE(m_out, out);
    if (out.isEmpty()) {
        QVERIFY(!m_err.isEmpty());
        return;
    }
    QVERIFY2(m_err.isEmpty(), qPrintable(m_err));
    // A station is read only when there is something to compare with; the read is recorded.
    const bool read = !out.contains("never written");
    QCOMPARE(m_device->receivedBytes().empty(), !read);
    // One entry was put in above; the second is the read check made. It is there in the silent row
    // as well, since a failed read is recorded too.
    QCOMPARE(recorded().size(), read ? 2 : 1);
    if (read)
        QCOMPARE(recorded().last().operation, QString(LogOperation::Read));
}

void TestCtlCommands::quietSaysNothingOnSuccess_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // what standard error holds, or part of it
    QTest::newRow("read to a file")
        << QStringList{"read", "-p", "PORT", "-o", "F", "--quiet"} << 0 << "";
    QTest::newRow("read, printed") << QStringList{"-q", "read", "-p", "PORT"} << 0 << "";
    QTest::newRow("show") << QStringList{"show", "F", "-q"} << 0 << "";
    QTest::newRow("log") << QStringList{"log", "--quiet"} << 0 << "";
    QTest::newRow("a read that fails") << QStringList{"read", "-p", "SILENT", "-o", "F", "--quiet"}
                                       << 1 << "NUV does not respond!\n";
    // The first set has 0x1111 for k0, which is 4369; with 0 at byte 21, the low byte, the other
    // has 0x1100, which is 4352. Under --quiet the differences go to standard error, because they
    // are what the status 1 reports.
    QTest::newRow("a diff that finds differences")
        << QStringList{"diff", "F", "G", "--quiet"} << 1 << "k0: 4369 nT -> 4352 nT\n";
    QTest::newRow("a usage error") << QStringList{"show", "--quiet"} << 2 << "usage: nuvctl show";
}

void TestCtlCommands::quietSaysNothingOnSuccess()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, err);
    m_device->setParameterSet(setOf(0x11));
    QVERIFY(writeFile(path("f.NUI"), toBytes(setOf(0x11))));
    ParameterSet other = setOf(0x11);
    other[21] = 0;
    QVERIFY(writeFile(path("g.NUI"), toBytes(other)));
    if (arguments.contains("SILENT"))
        m_device->setFault(SimulatedNuv::Fault::Silent);
    // The short names are replaced only where they are the whole argument, so a letter inside an
    // option is left alone. SILENT stands for the same port as PORT; the fault set above is what
    // makes the device silent.
    for (QString& a : arguments)
        a = a == "PORT" || a == "SILENT" ? m_device->portName()
            : a == "F"                   ? path("f.NUI")
            : a == "G"                   ? path("g.NUI")
                                         : a;
    QCOMPARE(run(arguments), status);
    // Holds for failing rows too: with --quiet standard output stays empty, and what went wrong is
    // said on standard error.
    QVERIFY2(m_out.isEmpty(), qPrintable(m_out));
    if (err.isEmpty())
        QVERIFY2(m_err.isEmpty(), qPrintable(m_err));
    else
        QVERIFY2(m_err.contains(err), qPrintable(m_err));
}

// No windows are used, so the main function made here needs no display. The class is declared in a
// .cpp file, so the code moc generates for it has to be included after the class.
QTEST_GUILESS_MAIN(TestCtlCommands)
#include "tst_ctlcommands.moc"
