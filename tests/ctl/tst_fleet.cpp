// nuvctl on many stations at once: eight simulated devices on pseudo-terminals, named in a
// station book of a test folder, with a logbook of that folder.
#include "LogEntry.h"
#include "Logbook.h"
#include "LoggingSerialServer.h"
#include "NuvctlProcess.h"
#include "ParameterSet.h"
#include "ResourceTexts.h"
#include "SerialServerProcess.h"
#include "SimulatedNuv.h"
#include "TestBytes.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Result = NuvctlResult;

// Names stay at one digit with eight stations, so sorting by name gives the same order as sorting
// by number. With ten or more, "station-10" would sort before "station-2" and tests that take the
// sorted entry i for station i would compare the wrong ones. Several tests also hold fixed indexes
// up to 7 and texts such as "same=8".
constexpr int Stations = 8;

// A set that can be told from the other stations' sets. Byte b is i * 16 + b cut to eight bits:
// station index 2 begins 32, 33, 34. Because of the cut, i and i + 16 give the same set, so
// stationSet(20) equals stationSet(4). Tests wanting new contents must pick an i that differs from
// the device's own, modulo 16.
ParameterSet stationSet(int i)
{
    ParameterSet set{};
    for (std::size_t b = 0; b < set.size(); ++b)
        set[b] = static_cast<std::uint8_t>(i * 16 + b);
    return set;
}

// Index 0 is "station-1": the names count from one while m_devices and stationSet count from zero.
// A silent device at index 5 therefore shows up as station-6 in the output.
QString stationName(int i)
{
    return QStringLiteral("station-%1").arg(i + 1);
}

} // namespace

class TestFleet : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readAllSavesEveryStationsFile();
    void oneSilentStationFailsOnlyItself();
    void targetsByNameAndByPort();
    void remoteStationsByName();
    void oneDeviceNamedTwice_data();
    void oneDeviceNamedTwice();
    void jsonResults();
    void clockAllInStepWithTheSecond();
    void ctrlCStopsEveryStation();
    void ctrlCDuringClockFinishesEveryPairBegun();
    void stationsListsTheBookAndItsProblems();
    void usageErrors_data();
    void usageErrors();
    void aNameIsAStationOrAPort_data();
    void aNameIsAStationOrAPort();
    void filesOfStationsWithAnyLettersStayApart();

    void everyStationsTransferIsRecorded();
    void aStationDoneIsRecordedBeforeTheOthersEnd();
    void writeFromAFolderSendsEachItsOwnSet();
    void theBackupUnitReadsTheBookIntoTheLogbook();
    void checkAllTellsEachStation();
    void aLogbookItCannotWriteNeverStopsAFleet();

private:
    Result run(const QStringList& arguments) const;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Must agree with the XDG_DATA_HOME that run() sets: nuvctl writes the logbook below that
    // folder, and the tests read it back from here.
    QString logbookPath() const { return path("data/NUV_Ini/logbook.sqlite"); }
    // The logbook's entries of one operation, by station.
    QList<LogEntry> recorded(const QString& operation) const;
    // Writes the whole book anew, so a test may call it again after init() to append text to the
    // eight stations.
    void writeBook(const QString& extra = {});

    // The device at index i is the one the book calls station-(i + 1) and holds stationSet(i)
    // until a test changes it.
    std::vector<std::unique_ptr<SimulatedNuv>> m_devices;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Runs parallel to m_devices: entry i belongs to device i, in ms since the epoch. Added to a
    // record's elapsedMs it gives the wall time at which a byte arrived.
    std::vector<qint64> m_wallAtDeviceStart;
};

void TestFleet::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each stamps its arrivals from its own creation; the wall time is taken just before, so
    // wall times derived from its records are never later than the truth.
    m_wallAtDeviceStart.clear();
    for (int i = 0; i < Stations; ++i) {
        m_wallAtDeviceStart.push_back(QDateTime::currentMSecsSinceEpoch());
        m_devices.push_back(std::make_unique<SimulatedNuv>());
        m_devices.back()->setParameterSet(stationSet(i));
    }
    writeBook();
}

void TestFleet::cleanup()
{
    // init() appends to this vector without emptying it. Left filled, it would keep the old
    // devices at the front, and the book of the next test would name those instead of the new
    // ones.
    m_devices.clear();
    m_dir.reset();
}

void TestFleet::writeBook(const QString& extra)
{
    QString book = QStringLiteral("; the test's stations\n");
    // The first arg() call fills %1 and %2 together, and each later one fills the lowest marker
    // left. Index 5 thus gives "[station-6]" with the note "rack 1, slot 1".
    for (int i = 0; i < Stations; ++i)
        book += QStringLiteral("[%1]\nport=%2\nnote=rack %3, slot %4\n\n")
                    .arg(stationName(i), m_devices[std::size_t(i)]->portName())
                    .arg(i / 4)
                    .arg(i % 4);
    QVERIFY(writeFile(path("config/NUV_Ini/stations.ini"), (book + extra).toUtf8()));
}

// Points both XDG folders into the test folder, so that this run finds the test's station book and
// keeps its logbook there, apart from those of the user who runs the tests. The rest of the
// environment is passed on unchanged.
Result TestFleet::run(const QStringList& arguments) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
    return runNuvctlProgram(QStringLiteral(NUVCTL_PATH), arguments, env);
}

// Opens the logbook file afresh at each call, so it sees what the nuvctl runs before it have
// stored. The sort has no second key: two entries of the same station come in no fixed order, and
// a caller must tell them apart by another field, such as the file.
QList<LogEntry> TestFleet::recorded(const QString& operation) const
{
    QList<LogEntry> entries;
    for (const Logbook::Record& record : Logbook(logbookPath()).entries().records)
        if (record.entry.operation == operation)
            entries << record.entry;
    // The stations end in any order; listed by name.
    std::sort(entries.begin(), entries.end(),
              [](const LogEntry& a, const LogEntry& b) { return a.station < b.station; });
    return entries;
}

void TestFleet::readAllSavesEveryStationsFile()
{
    // With several targets -o names a folder, and each station gets a file there named after it.
    const Result r = run({"read", "--all", "-o", path("backup")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), Stations);
    // Output lines are matched by index, which also checks that results are printed in the book's
    // order, whichever station finishes first. A line is name, message and duration, split by
    // tabs.
    for (int i = 0; i < Stations; ++i) {
        QCOMPARE(readFile(path("backup/" + stationName(i) + ".NUI")).toHex(),
                 toBytes(stationSet(i)).toHex());
        const QStringList fields = lines[i].split(u'\t');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0], stationName(i));
        QCOMPARE(fields[1], QStringLiteral("Parameter read successful..."));
        QVERIFY2(fields[2].endsWith(" s"), qPrintable(lines[i]));
    }
    // Exactly one file per station: a leftover temporary file in the folder would fail here.
    QCOMPARE(QDir(path("backup")).entryList(QDir::Files).size(), Stations);
}

void TestFleet::oneSilentStationFailsOnlyItself()
{
    constexpr int Silent = 5;
    m_devices[Silent]->setFault(SimulatedNuv::Fault::Silent);
    const Result r = run({"read", "--all", "-o", path("backup")});
    // One failed station among several gives exit code 1, while the other seven are still read and
    // saved. A refused command line gives 2 in the tests further down.
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), Stations);
    for (int i = 0; i < Stations; ++i) {
        const QString file = path("backup/" + stationName(i) + ".NUI");
        QVERIFY(lines[i].startsWith(stationName(i) + '\t'));
        if (i == Silent) {
            QVERIFY2(lines[i].contains("\tNUV does not respond!\t"), qPrintable(lines[i]));
            // A failed read must leave no file behind, not even an empty one, or it could be taken
            // for a good backup.
            QVERIFY(!QFile::exists(file));
        } else {
            QVERIFY2(lines[i].contains("\tParameter read successful...\t"), qPrintable(lines[i]));
            QCOMPARE(readFile(file), toBytes(stationSet(i)));
        }
    }
}

void TestFleet::targetsByNameAndByPort()
{
    // One station's name, one port not in the book: its file is named from the port.
    const QString port = m_devices[2]->portName();
    const Result r = run({"read", "-p", stationName(0), "-p", port, "-o", path("some"), "--json"});
    QCOMPARE(r.exitCode, 0);
    const QString portName = QFileInfo(port).fileName();
    QCOMPARE(readFile(path("some/" + stationName(0) + ".NUI")), toBytes(stationSet(0)));
    QCOMPARE(readFile(path("some/" + portName + ".NUI")), toBytes(stationSet(2)));

    // One station by name works as its port does, and the write goes to both given.
    const Result one = run({"read", "-p", stationName(3), "-o", path("one.NUI")});
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(readFile(path("one.NUI")), toBytes(stationSet(3)));
    const Result write = run({"write", "--force", "-p", stationName(6), "-p", stationName(7),
                              "--same-set", path("one.NUI")});
    QCOMPARE(write.exitCode, 0);
    QCOMPARE(write.out.count("\tParameter write successful...\t"), 2);
    for (int i : {6, 7})
        QCOMPARE(toBytes(m_devices[std::size_t(i)]->lastWritten()), toBytes(stationSet(3)));
    QCOMPARE(m_devices[5]->writesCompleted(), 0);
}

void TestFleet::remoteStationsByName()
{
    // Two stations behind a serial device server on loopback, named in the book like the
    // local ones; one read by its name alone, then all of them together.
    const QList<SerialServerProcess::Kind> kinds{SerialServerProcess::Kind::Ser2NetRaw,
                                                 SerialServerProcess::Kind::Ser2NetRfc2217};
    // Both kinds are looked up before any server is started, so the test is skipped as a whole
    // rather than halfway through.
    for (SerialServerProcess::Kind kind : kinds)
        if (SerialServerProcess::program(kind).isEmpty())
            QSKIP("ser2net is not installed");
    // Owns the servers until the test ends, since both reads below go through them.
    std::vector<std::unique_ptr<SerialServerProcess>> servers;
    QString remote;
    // remote-0 is the raw server in front of device 0 and remote-1 the RFC 2217 one in front of
    // device 1. Each must be started before its port name goes into the book.
    for (std::size_t i = 0; i < 2; ++i) {
        servers.push_back(
            std::make_unique<SerialServerProcess>(kinds[qsizetype(i)], m_devices[i]->portName()));
        QString error;
        QVERIFY2(servers.back()->start(&error), qPrintable(error));
        remote += QStringLiteral("[remote-%1]\nport=%2\n").arg(i).arg(servers.back()->portName());
    }
    writeBook(remote);

    const Result one = run({"read", "-p", "remote-1", "-o", path("remote-1.NUI")});
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(readFile(path("remote-1.NUI")), toBytes(stationSet(1)));

    // The local station-1 and remote-0 share a device: the lock lets one at a time, so
    // station-1 stays out of this read.
    const Result r = run(
        {"read", "-p", "remote-0", "-p", "remote-1", "-p", stationName(2), "-o", path("mixed")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(path("mixed/remote-0.NUI")), toBytes(stationSet(0)));
    QCOMPARE(readFile(path("mixed/remote-1.NUI")), toBytes(stationSet(1)));
    QCOMPARE(readFile(path("mixed/" + stationName(2) + ".NUI")), toBytes(stationSet(2)));
}

// Qt Test asks for the rows before it calls init(), when there are no devices and no test folder
// yet. The rows therefore carry words in place of ports and paths, and the test itself puts in the
// real ones.
void TestFleet::oneDeviceNamedTwice_data()
{
    // How a command can name station-1's device twice: the names as given, and as the
    // message shows them. PORT stands for its port, DIR/ for the test folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("book");  // added to the book
    QTest::addColumn<bool>("byServer"); // the device behind ser2net: SERVER is its port
    QTest::addColumn<QString>("names");
    QTest::newRow("a station and its port") << QStringList{"-p", "station-1", "-p", "PORT"} << ""
                                            << false << "station-1 (PORT) and PORT";
    QTest::newRow("a link and its device")
        << QStringList{"-p", "DIR/link", "-p", "PORT"} << "" << false << "DIR/link and PORT";
    QTest::newRow("two stations on one port") << QStringList{"--all"} << "[twin]\nport=PORT\n"
                                              << false << "station-1 (PORT) and twin (PORT)";
    // The same TCP port is given once as the server names itself and once with the host written as
    // localhost, so comparing the two texts as they stand is not enough to find the clash.
    QTest::newRow("two names of one server port")
        << QStringList{"-p", "SERVER", "-p", "rfc2217://localhost:TCP"} << "" << true
        << "SERVER and rfc2217://localhost:TCP";
}

void TestFleet::oneDeviceNamedTwice()
{
    // The second would find the port held by the first and blame "nuvctl (process N)", itself:
    // the command is refused before anything is sent, naming both.
    QFETCH(QStringList, arguments);
    QFETCH(QString, book);
    QFETCH(bool, byServer);
    QFETCH(QString, names);
    std::unique_ptr<SerialServerProcess> server;
    if (byServer) {
        if (SerialServerProcess::program(SerialServerProcess::Kind::Ser2NetRfc2217).isEmpty())
            QSKIP("ser2net is not installed");
        server = std::make_unique<SerialServerProcess>(SerialServerProcess::Kind::Ser2NetRfc2217,
                                                       m_devices[0]->portName());
        QString error;
        QVERIFY2(server->start(&error), qPrintable(error));
    }
    QVERIFY(QFile::link(m_devices[0]->portName(), path("link")));
    // Fills in the words of a row. It takes its text by value and returns a copy, so the row's
    // data stays as it was. It may be called only once the server, if the row wants one, is
    // running, because SERVER and TCP come from it; without a server those two words are left
    // alone.
    const auto place = [&](QString text) {
        text.replace("DIR/", m_dir->path() + u'/');
        if (server) {
            text.replace("SERVER", server->portName());
            text.replace("TCP", QString::number(server->tcpPort()));
        }
        return text.replace("PORT", m_devices[0]->portName());
    };
    writeBook(place(book));
    for (QString& argument : arguments)
        argument = place(argument);
    // The refusal goes to standard error in both forms; with --json standard output also carries
    // an object with the same text under "error".
    for (const bool json : {false, true}) {
        QStringList command = QStringList{"read", "-o", path("twice")} + arguments;
        if (json)
            command << "--json";
        const Result r = run(command);
        QCOMPARE(r.exitCode, 2);
        const QString says =
            "nuvctl: one device is named twice in this command: " + place(names) + "\n";
        QVERIFY2(r.err.startsWith(says), qPrintable(r.err));
        QVERIFY2(!r.err.contains("in use by"), qPrintable(r.err));
        // The JSON text lacks the program's prefix and the line end: mid(8) drops the eight
        // characters of "nuvctl: " and chopped(1) the newline.
        if (json)
            QVERIFY2(QJsonDocument::fromJson(r.out.toUtf8()).object().value("error").toString() ==
                         says.mid(8).chopped(1),
                     qPrintable(r.out));
        else
            QVERIFY(r.out.isEmpty());
    }
    // Checked after both runs: the clash must be found before the port is used, so the device has
    // not received a single byte.
    QVERIFY(m_devices[0]->receivedBytes().empty());
    QVERIFY(!QFileInfo::exists(path("twice/station-1.NUI")));
}

void TestFleet::jsonResults()
{
    // Three outcomes in one command: a good read, a device that stays silent and a port that does
    // not exist. An absent path is a failure of that one target, with exit code 1, unlike an
    // unknown bare name, which refuses the whole command with 2.
    m_devices[1]->setFault(SimulatedNuv::Fault::Silent);
    const Result r = run({"read", "-p", stationName(0), "-p", stationName(1), "-p", path("absent"),
                          "-o", path("out"), "--json"});
    QCOMPARE(r.exitCode, 1);
    QJsonParseError error{};
    const QJsonArray results = QJsonDocument::fromJson(r.out.toUtf8(), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The results keep the order of the -p arguments, so they can be taken by index.
    QCOMPARE(results.size(), 3);
    const QJsonObject ok = results[0].toObject();
    QCOMPARE(ok.value("station").toString(), stationName(0));
    QCOMPARE(ok.value("port").toString(), m_devices[0]->portName());
    QCOMPARE(ok.value("ok").toBool(), true);
    QCOMPARE(ok.value("result").toString(), QStringLiteral("Parameter read successful..."));
    QVERIFY(ok.value("seconds").toDouble() > 0);
    QCOMPARE(results[1].toObject().value("result").toString(),
             QStringLiteral("NUV does not respond!"));
    const QJsonObject absent = results[2].toObject();
    QCOMPARE(absent.value("station").toString(), QStringLiteral("absent"));
    QCOMPARE(absent.value("ok").toBool(), false);
    QVERIFY(absent.value("result").toString().startsWith("Unable to open com port"));
}

void TestFleet::clockAllInStepWithTheSecond()
{
    const qint64 startedMs = QDateTime::currentMSecsSinceEpoch();
    // These machines' clocks are not synchronised; the check itself is tested in-process.
    const Result r = run({"clock", "--all", "--unsynchronised-ok"});
    QCOMPARE(r.exitCode, 0);
    // Counts the successes before looking at the bytes; what follows checks that the moment sent
    // was also the right one.
    QCOMPARE(r.out.count("\tDate and time set to "), Stations);
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        SimulatedNuv* device = m_devices[i].get();
        QVERIFY(device->waitForReceived(12, 2000));
        const auto received = device->received();
        // Counted from the end, so bytes that came before the last pair do not shift the frames.
        // Both are six bytes long and hold plain binary numbers: 2026-05-24 13:05:09 has a date
        // frame beginning 02 18 05 1A (day, month, year less 2000) and a time frame beginning 01
        // 0D 05 09.
        const std::size_t t = received.size() - 6; // the time frame; the date before it
        const std::size_t d = t - 6;
        QCOMPARE(int(received[t].byte), 0x01);
        QCOMPARE(int(received[d].byte), 0x02);
        // The device is sent UTC. Read as local time, the moment would be hours off on a machine
        // in another zone and the lag below would make no sense.
        const QDateTime moment(
            QDate(2000 + received[d + 3].byte, received[d + 2].byte, received[d + 1].byte),
            QTime(received[t + 1].byte, received[t + 2].byte, received[t + 3].byte), Qt::UTC);
        const qint64 momentMs = moment.toMSecsSinceEpoch();
        // The moment sent is a second that began after the command was started. One already under
        // way would leave the device's clock behind by the part that had passed.
        QVERIFY(momentMs > startedMs);
        // Each station's time frame leaves after its second begins and within the 50 ms the
        // device allows (the records are whole ms from a start a little after the reading).
        const qint64 lagMs = m_wallAtDeviceStart[i] + received[t].elapsedMs - momentMs;
        QVERIFY2(lagMs >= -2 && lagMs <= 50,
                 qPrintable(QStringLiteral("time frame %1 ms after its second").arg(lagMs)));
    }
}

void TestFleet::ctrlCStopsEveryStation()
{
    QVERIFY(writeFile(path("new.NUI"), toBytes(stationSet(9))));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NUVCTL_PATH),
                  {"write", "--force", "--all", "--same-set", path("new.NUI")});
    QVERIFY(process.waitForStarted());
    for (const auto& device : m_devices)
        QVERIFY(device->waitForReceived(3 + 2, 10000));
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(out.count("partial parameter set"), Stations);
    for (const auto& device : m_devices)
        QCOMPARE(device->writesCompleted(), 0);
}

void TestFleet::ctrlCDuringClockFinishesEveryPairBegun()
{
    // The eight local stations send their date at once; a ninth behind a server that never
    // answers its line requests takes a second to open. Ctrl+C comes in between.
    LoggingSerialServer late(true, LoggingSerialServer::Mode::Silent);
    writeBook(QStringLiteral("[late]\nport=%1\n").arg(late.portName()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NUVCTL_PATH), {"clock", "--all", "--unsynchronised-ok"});
    QVERIFY(process.waitForStarted());
    // Six bytes are one whole date frame. Waiting for it on each device makes the signal fall
    // after the pairs have begun, which is when stopping at once would leave a new date with an
    // old time.
    for (const auto& device : m_devices)
        QVERIFY(device->waitForReceived(6, 10000));
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);

    // Each device got its date and its time, or (the late one) nothing; each line says which.
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), Stations + 1);
    for (int i = 0; i < Stations; ++i) {
        QVERIFY2(lines[i].startsWith(stationName(i) + "\tDate and time set to "),
                 qPrintable(lines[i]));
        const std::vector<std::uint8_t> bytes = m_devices[std::size_t(i)]->receivedBytes();
        // Only whole frames of six bytes, and at least two of them: a frame cut short by the
        // signal would leave a remainder.
        QVERIFY(bytes.size() >= 12 && bytes.size() % 6 == 0);
        QCOMPARE(int(bytes[bytes.size() - 12]), 0x02);
        QCOMPARE(int(bytes[bytes.size() - 6]), 0x01);
    }
    // The late station is last in the book and so last in the output. It had been sent nothing
    // when the signal came, so it is told as stopped rather than failed.
    QVERIFY2(lines.last().startsWith("late\t" + Resource::ClockStoppedBeforeSending.toString()),
             qPrintable(lines.last()));
    QVERIFY(late.data().isEmpty());
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("Stopped by Ctrl+C"));
}

void TestFleet::stationsListsTheBookAndItsProblems()
{
    // Four kinds of entry: a header without its closing bracket, a station whose only key has no
    // value, and a good station with a comma in its note. The comma must stay: a reader that
    // splits values at commas, as QSettings does, would not give back "a, b".
    writeBook(QStringLiteral("[broken\nport=/dev/null\n[lost]\nport\n[north]\nport=socket://"
                             "127.0.0.1:4001\nnote=a, b\n"));
    const Result r = run({"stations"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), Stations + 1);
    // In the book's order.
    QCOMPARE(lines.first(),
             QStringLiteral("station-1\t%1\track 0, slot 0").arg(m_devices[0]->portName()));
    QCOMPARE(lines.last(), QStringLiteral("north\tsocket://127.0.0.1:4001\ta, b"));
    // The header's line and the key's line, counted in the file; then a station left without
    // a port.
    const int first = 1 + 4 * Stations + 1;
    QVERIFY2(r.err.contains(QStringLiteral("stations.ini:%1: ").arg(first)), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("stations.ini:%1: ").arg(first + 3)), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("station \"lost\" has no port")), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 3);
}

void TestFleet::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("one file to several without --same-set")
        << QStringList{"write", "-p", "station-1", "-p", "station-2", "f.NUI"};
    QTest::newRow("read of several to a folder without a name")
        << QStringList{"read", "--all", "-o", ""};
    // Both names end in station-1, so the two reads would have to share the file d/station-1.NUI.
    QTest::newRow("the same station twice")
        << QStringList{"read", "-p", "station-1", "-p", "x/station-1", "-o", "d"};
    QTest::newRow("--all for show") << QStringList{"show", "--all", "f.NUI"};
}

void TestFleet::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Result r = run(arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

// Tells which commands can do without the book. If it cannot be read, a port still works and the
// list is still shown, each with a warning and exit code 0; a station name or --all needs the book
// and is refused with 2.
void TestFleet::aNameIsAStationOrAPort_data()
{
    QTest::addColumn<QString>("book"); // as written, a named pipe, or a link to /dev/zero
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says"); // on standard error, with the book's path
    const QString fromBook = QStringLiteral("the book");
    QTest::newRow("a station") << fromBook << QStringList{"read", "-p", "station-2", "-o", "F"} << 0
                               << "";
    QTest::newRow("a port") << fromBook << QStringList{"read", "-p", "PORT", "-o", "F"} << 0 << "";
    QTest::newRow("neither") << fromBook << QStringList{"read", "-p", "nowhere", "-o", "F"} << 2
                             << "no station or port named 'nowhere'";
    QTest::newRow("neither, among stations")
        << fromBook << QStringList{"read", "-p", "station-1", "-p", "nowhere", "-o", "D"} << 2
        << "no station or port named 'nowhere'";
    QTest::newRow("a station that cannot be used")
        << fromBook << QStringList{"clock", "-p", "spare", "--at", "2026-05-24 13:05:09"} << 2
        << "has no port";
    for (const char* kind : {"fifo", "zero"}) {
        const QString book = QString::fromLatin1(kind);
        const QString reason = book == "fifo" ? "named pipe" : "device";
        QTest::newRow(qPrintable(book + ": a station"))
            << book << QStringList{"read", "-p", "station-1", "-o", "F"} << 2 << reason;
        QTest::newRow(qPrintable(book + ": a port"))
            << book << QStringList{"read", "-p", "PORT", "-o", "F"} << 0 << reason;
        QTest::newRow(qPrintable(book + ": the list"))
            << book << QStringList{"stations"} << 0 << reason;
        QTest::newRow(qPrintable(book + ": all"))
            << book << QStringList{"read", "--all", "-o", "D"} << 2 << reason;
    }
}

void TestFleet::aNameIsAStationOrAPort()
{
    QFETCH(QString, book);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    // The book has a station without a port in it from the start, so the rows that succeed also
    // show that such an entry does no harm to the others.
    writeBook(QStringLiteral("[spare]\nnote=in the office\n"));
    const QString bookPath = path("config/NUV_Ini/stations.ini");
    // The plain file has to go first, as mkfifo and symlink both fail on a name that exists.
    // Nobody writes to the pipe, so opening it for reading in the usual way would block, and
    // /dev/zero has no end, so reading it to the end would not finish.
    if (book != "the book") {
        QVERIFY(QFile::remove(bookPath));
        const QByteArray encoded = QFile::encodeName(bookPath);
        if (book == "fifo")
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        else
            QCOMPARE(::symlink("/dev/zero", encoded.constData()), 0);
    }
    // Here an argument is replaced only if it is the whole word, so the F in another argument is
    // left alone. PORT is the port of station-5.
    for (QString& argument : arguments)
        argument = argument == "PORT" ? m_devices[4]->portName()
                   : argument == "F"  ? path("one.NUI")
                   : argument == "D"  ? path("backup")
                                      : argument;

    // A pipe as the book must not keep nuvctl waiting: the run ends (or the test fails).
    const Result r = run(arguments);
    QCOMPARE(r.exitCode, status);
    if (says.isEmpty()) {
        // Only the book's station that cannot be used is mentioned.
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY2(r.err.contains("\"spare\" has no port"), qPrintable(r.err));
    } else {
        QVERIFY2(r.err.contains(says) && r.err.contains(bookPath), qPrintable(r.err));
        // The book's own problem is said once.
        if (book != "the book")
            QCOMPARE(r.err.count(bookPath + ": "), 1);
    }
    // The list of stations also ends with 0 but writes no file, hence the look at the command.
    if (status == 0 && arguments.first() == "read")
        QCOMPARE(readFile(path("one.NUI")).size(), 51);
    // This covers the row that names station-1 next to an unknown name: the good station is not
    // read either, as the names are settled before the first transfer.
    if (status != 0)
        for (const auto& device : m_devices)
            QVERIFY(device->receivedBytes().empty()); // no device was as much as woken
}

void TestFleet::filesOfStationsWithAnyLettersStayApart()
{
    // Two stations whose names differ by an accent, and a port reached through a path: each
    // read gets a file of its own, named safely.
    const QString sued = QStringLiteral("S\u00FCd");
    // These stations use ports that station-1 and station-2 have too. That is allowed as long as
    // one command does not name both.
    writeBook(QStringLiteral("[%1]\nport=%2\n[Sud]\nport=%3\n")
                  .arg(sued, m_devices[0]->portName(), m_devices[1]->portName()));
    QVERIFY(QDir().mkpath(path("a")));
    QCOMPARE(::symlink(QFile::encodeName(m_devices[2]->portName()).constData(),
                       QFile::encodeName(path("a/b")).constData()),
             0);
    // The name as a keyboard of another system may send it: the letter and its accent apart.
    const Result r = run({"read", "-p", QStringLiteral("Su\u0308d"), "-p", "Sud", "-p", path("a/b"),
                          "-o", path("backup")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(path("backup/" + sued + ".NUI")), toBytes(stationSet(0)));
    QCOMPARE(readFile(path("backup/Sud.NUI")), toBytes(stationSet(1)));
    QCOMPARE(readFile(path("backup/b.NUI")), toBytes(stationSet(2)));
    QCOMPARE(QDir(path("backup")).entryList(QDir::Files).size(), 3);
}

void TestFleet::everyStationsTransferIsRecorded()
{
    QCOMPARE(run({"read", "--all", "-o", path("backup")}).exitCode, 0);
    // A fixed moment makes the recorded message known in advance, so it can be compared whole
    // below.
    QCOMPARE(run({"clock", "--all", "--at", "2026-05-24 13:05:09"}).exitCode, 0);
    // Without a folder, the logbook alone keeps the sets.
    m_devices[3]->setParameterSet(stationSet(11));
    const Result intoLogbook = run({"read", "-p", stationName(3), "-p", stationName(4)});
    QCOMPARE(intoLogbook.exitCode, 0);
    QCOMPARE(intoLogbook.out.count("\tParameter read successful...\t"), 2);

    const QList<LogEntry> reads = recorded(LogOperation::Read);
    QCOMPARE(reads.size(), Stations + 2);
    const QList<LogEntry> clocks = recorded(LogOperation::Clock);
    QCOMPARE(clocks.size(), Stations);
    int later = 0;
    // Ten entries, two each for station-4 and station-5. An empty file name marks those of the run
    // without a folder; "station-4" cut at its eighth character gives 4, hence index 3.
    for (const LogEntry& e : reads) {
        const int i = e.station.mid(8).toInt() - 1; // station-N
        const auto device = std::size_t(i);
        QCOMPARE(e.port, m_devices[device]->portName());
        QCOMPARE(e.outcome, QString(LogOutcome::Ok));
        QCOMPARE(e.frontEnd, QString(LogFrontEnd::Nuvctl));
        QVERIFY(e.set);
        if (e.file.isEmpty()) {
            ++later;
            QCOMPARE(toBytes(*e.set), toBytes(i == 3 ? stationSet(11) : stationSet(i)));
        } else {
            QCOMPARE(e.file, path("backup/" + e.station + ".NUI"));
            QCOMPARE(toBytes(*e.set), toBytes(stationSet(i)));
        }
    }
    QCOMPARE(later, 2);
    for (int i = 0; i < Stations; ++i) {
        QCOMPARE(clocks[i].station, stationName(i));
        QCOMPARE(clocks[i].message, QStringLiteral("Date and time set to 2026-05-24 13:05:09"));
        // Setting the clock moves no parameters, so such an entry carries no set.
        QVERIFY(!clocks[i].set);
    }
}

void TestFleet::aStationDoneIsRecordedBeforeTheOthersEnd()
{
    // station-2 echoes slowly: its write runs on for most of a minute after station-1's.
    m_devices[1]->setEchoDelayMs(800);
    QVERIFY(writeFile(path("new.NUI"), toBytes(stationSet(9))));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NUVCTL_PATH), {"write", "--force", "-p", stationName(0), "-p",
                                                stationName(1), "--same-set", path("new.NUI")});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_devices[0]->writesCompleted() == 1, 30000);
    // Its echo verified, its entry is in the logbook while the other station still runs.
    QTRY_VERIFY_WITH_TIMEOUT(!recorded(LogOperation::Write).isEmpty(), 5000);
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(recorded(LogOperation::Write).size(), 1);
    ::kill(pid_t(process.processId()), SIGKILL);
    QVERIFY(process.waitForFinished(5000));

    const QList<LogEntry> writes = recorded(LogOperation::Write);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].station, stationName(0));
    QCOMPARE(writes[0].outcome, QString(LogOutcome::Ok));
    QCOMPARE(writes[0].set, stationSet(9));
    QCOMPARE(Logbook(logbookPath()).lastWritten(stationName(0)).entry->set, stationSet(9));
}

void TestFleet::writeFromAFolderSendsEachItsOwnSet()
{
    constexpr int Missing = 4;
    QVERIFY(QDir().mkpath(path("backup")));
    for (int i = 0; i < Stations; ++i)
        if (i != Missing)
            QVERIFY(
                writeFile(path("backup/" + stationName(i) + ".NUI"), toBytes(stationSet(20 + i))));
    const Result refused = run({"write", "--all", path("backup")});
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(refused.err, "Error while loading parameter set! (" +
                              path("backup/" + stationName(Missing) + ".NUI") +
                              ": not a readable file)\nNothing was sent.\n");
    QVERIFY(refused.out.isEmpty());
    for (const auto& device : m_devices)
        QVERIFY(device->receivedBytes().empty());
    QVERIFY(recorded(LogOperation::Write).isEmpty());

    QVERIFY(writeFile(path("backup/" + stationName(Missing) + ".NUI"),
                      toBytes(stationSet(20 + Missing))));
    const Result r = run({"write", "--force", "--all", path("backup")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.count("\tParameter write successful...\t"), Stations);
    const QList<LogEntry> writes = recorded(LogOperation::Write);
    QCOMPARE(writes.size(), Stations);
    for (int i = 0; i < Stations; ++i) {
        QCOMPARE(toBytes(m_devices[std::size_t(i)]->lastWritten()), toBytes(stationSet(20 + i)));
        QCOMPARE(writes[i].station, stationName(i));
        QCOMPARE(writes[i].file, path("backup/" + stationName(i) + ".NUI"));
        QCOMPARE(toBytes(*writes[i].set), toBytes(stationSet(20 + i)));
    }
}

void TestFleet::theBackupUnitReadsTheBookIntoTheLogbook()
{
    // The service's own command line, with this build's nuvctl.
    const QString unit = QString::fromUtf8(readFile(QStringLiteral(NUV_BACKUP_SERVICE)));
    // Takes what follows the program's placeholder on the ExecStart line; MultilineOption lets ^
    // and $ match at each line of the unit. The split at single spaces knows no quotes, so an
    // argument with a space in it would come apart here.
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("^ExecStart=@NUVCTL_INSTALLED@ (.*)$"),
                           QRegularExpression::MultilineOption)
            .match(unit);
    QVERIFY2(line.hasMatch(), qPrintable(unit));
    const QStringList arguments = line.captured(1).split(u' ');

    const Result r = run(arguments);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.isEmpty() && r.err.isEmpty(), qPrintable(r.out + r.err)); // no mail from cron
    const QList<LogEntry> reads = recorded(LogOperation::Read);
    QCOMPARE(reads.size(), Stations);
    for (int i = 0; i < Stations; ++i)
        QCOMPARE(toBytes(*reads[i].set), toBytes(stationSet(i)));

    // A station that does not answer is told, and fails the service.
    m_devices[5]->setFault(SimulatedNuv::Fault::Silent);
    const Result failed = run(arguments);
    QCOMPARE(failed.exitCode, 1);
    QVERIFY(failed.out.isEmpty());
    QVERIFY2(failed.err.contains(stationName(5) + "\tNUV does not respond!\t"),
             qPrintable(failed.err));
    // The failed read is recorded too: eight entries from the first run and eight from the second,
    // 16 in all.
    QCOMPARE(recorded(LogOperation::Read).size(), 2 * Stations);
}

void TestFleet::checkAllTellsEachStation()
{
    // What was last written to each station is what it holds.
    QList<LogEntry> writes;
    for (int i = 0; i < Stations; ++i) {
        LogEntry e;
        e.timeMs = QDateTime::currentMSecsSinceEpoch() - 60000;
        e.frontEnd = LogFrontEnd::Nuvctl;
        e.operation = LogOperation::Write;
        e.station = stationName(i);
        e.port = m_devices[std::size_t(i)]->portName();
        e.outcome = LogOutcome::Ok;
        e.set = stationSet(i);
        writes << e;
    }
    QVERIFY(!Logbook(logbookPath()).record(writes).failed());

    const Result same = run({"check", "--all"});
    QCOMPARE(same.exitCode, 0);
    QCOMPARE(same.out.section(u'\n', 0, 0),
             QStringLiteral("NUV OK - 8 same | same=8 differs=0 unreachable=0 never_written=0"));

    // Changed behind the tool's back (a field visit), and one fallen silent.
    ParameterSet changed = stationSet(2);
    changed[21] ^= 0x40; // k0
    changed[4] ^= 0x01;  // alarm_k
    m_devices[2]->setParameterSet(changed);
    m_devices[5]->setFault(SimulatedNuv::Fault::Silent);
    const Result r = run({"check", "--all"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QStringList expected{QStringLiteral("NUV CRITICAL - 1 unreachable, 1 differs, 6 same | same=6 "
                                        "differs=1 unreachable=1 never_written=0")};
    for (int i = 0; i < Stations; ++i)
        // What it should hold and what it holds, field by field, and the way back.
        expected << stationName(i) + (i == 2   ? "\tdiffers\talarm_k: 36 -> 37; k0: 13365 nT -> "
                                                 "13429 nT\tput back: nuvctl restore station-3"
                                      : i == 5 ? "\tunreachable\tNUV does not respond!"
                                               : "\tsame");
    QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts), expected);

    // As JSON, the same.
    const Result json = run({"check", "-p", stationName(2), "-p", stationName(5), "--json"});
    QCOMPARE(json.exitCode, 2);
    const QJsonObject report = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(report.value("status").toInt(), 2);
    const QJsonArray stations = report.value("stations").toArray();
    QCOMPARE(stations.size(), 2);
    QCOMPARE(stations[0].toObject().value("state").toString(), QStringLiteral("differs"));
    QCOMPARE(stations[0].toObject().value("changed").toArray(), (QJsonArray{"alarm_k", "k0"}));
    QCOMPARE(stations[0].toObject().value("put_back").toString(),
             QStringLiteral("nuvctl restore station-3"));
    QCOMPARE(stations[1].toObject().value("state").toString(), QStringLiteral("unreachable"));
}

void TestFleet::aLogbookItCannotWriteNeverStopsAFleet()
{
    // Even root cannot make a folder where a file stands.
    QVERIFY(writeFile(path("data/NUV_Ini"), "a file where the folder should be\n"));
    const QString says = "nuvctl: The logbook " + logbookPath() + " could not be written: ";
    // The files in the folder are the result asked for, so a logbook that cannot be written costs
    // a warning and not the exit code.
    const Result r = run({"read", "--all", "-o", path("backup")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.count("\tParameter read successful...\t"), Stations);
    QCOMPARE(QDir(path("backup")).entryList(QDir::Files).size(), Stations);
    QCOMPARE(r.err.count(u'\n'), 1); // once, for eight stations
    QVERIFY2(r.err.startsWith(says), qPrintable(r.err));

    // Without a folder the logbook was all the backup there was: that failed.
    const Result lost = run({"read", "--all"});
    QCOMPARE(lost.exitCode, 2);
    QCOMPARE(lost.err.count(u'\n'), 1);
    QVERIFY2(lost.err.startsWith(says), qPrintable(lost.err));
}

// Gives the program a main() with a QCoreApplication, so no display is needed. The moc file has to
// be included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestFleet)
#include "tst_fleet.moc"
