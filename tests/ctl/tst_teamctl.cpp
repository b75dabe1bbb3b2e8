#include "ExitStatus.h"
#include "FormBinding.h"
#include "Logbook.h"
#include "Nuvctl.h"
#include "Pacer.h"
#include "PcClockState.h"
#include "PgServer.h"
#include "PortIdentity.h"
#include "SerialPortList.h"
#include "SimulatedNuv.h"
#include "StationBook.h"
#include "TestBytes.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <thread>
#include <vector>

namespace {

class NoPauses : public Pacer
{
public:
    void pause(int) override {}
};

// A set the NUV takes: the defaults, with alarm_k (byte 4) made from seed.
ParameterSet setOf(int seed)
{
    ParameterFields fields;
    SetDefaultFields(fields);
    ParameterSet set{};
    FormToParameterSet(fields, set);
    set[4] = std::uint8_t(1 + seed % 8);
    return set;
}

} // namespace

// nuvctl on two PCs of a team sharing one logbook on a real PostgreSQL server the test starts
// itself: each PC its own settings, station book and data folder, the commands in-process
// against simulated stations.
class TestTeamCtl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void aWriteOnOnePcIsWhatTheOtherChecks();
    void aServerDownKeepsTheWriteAndCheckIsUnknown();
    void aStationsPortByAnyNameIsTheStations();
    void aRenamedStationKeepsItsHistory();
    void noPasswordIsStoredOrShown();
    void aStationInUseOnAnotherPcIsRefused();
    void portIdentityPerKind_data();
    void portIdentityPerKind();
    void twoPcsRecordingFleetsAtOnceLoseNoEntry();

private:
    // Runs nuvctl as PC 1 or 2; the output in m_out, m_err.
    int run(int pc, const QStringList& arguments);
    void writeBook(int pc, const QList<Station>& stations);
    // nuvctl in the folders the environment names now, from any thread.
    static int runHere(const QString& logbook, const QStringList& arguments, QString* said);
    QString pcFolder(int pc) const
    {
        return m_dir.filePath(QStringLiteral("case%1/pc%2").arg(m_case).arg(pc));
    }

    std::unique_ptr<PgServer> m_server;
    std::unique_ptr<SimulatedNuv> m_device;
    QTemporaryDir m_dir;
    QString m_logbook;
    QString m_out;
    QString m_err;
    int m_case = 0;
};

void TestTeamCtl::initTestCase()
{
    m_server = std::make_unique<PgServer>();
    QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    qputenv("PGPASSWORD", m_server->password().toUtf8());
    qunsetenv(LogbookLocation::Environment);
}

void TestTeamCtl::init()
{
    ++m_case;
    // A case that failed with the server down leaves it down.
    if (!m_server->running())
        QVERIFY(m_server->start());
    m_device = std::make_unique<SimulatedNuv>();
    const QString database = QStringLiteral("team%1").arg(m_case);
    QVERIFY(m_server->createDatabase(database));
    m_logbook = m_server->uri(database);
}

int TestTeamCtl::run(int pc, const QStringList& arguments)
{
    qputenv("XDG_CONFIG_HOME", (pcFolder(pc) + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (pcFolder(pc) + QStringLiteral("/data")).toLocal8Bit());
    m_out.clear();
    m_err.clear();
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    NoPauses pacer;
    SerialPortList ports;
    Nuvctl nuvctl(out, err, pacer, ports);
    nuvctl.setClockState([] {
        PcClockState state;
        state.synchronised = true;
        state.estimatedErrorUs = 2000;
        return state;
    });
    const int status = nuvctl.run(QStringList{"nuvctl", "--logbook", m_logbook} + arguments);
    out.flush();
    err.flush();
    return status;
}

int TestTeamCtl::runHere(const QString& logbook, const QStringList& arguments, QString* said)
{
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    NoPauses pacer;
    SerialPortList ports;
    Nuvctl nuvctl(out, err, pacer, ports);
    const int status = nuvctl.run(QStringList{"nuvctl", "--logbook", logbook} + arguments);
    out.flush();
    err.flush();
    if (said)
        *said = outText + errText;
    return status;
}

void TestTeamCtl::writeBook(int pc, const QList<Station>& stations)
{
    qputenv("XDG_CONFIG_HOME", (pcFolder(pc) + QStringLiteral("/config")).toLocal8Bit());
    StationBook book;
    book.load();
    book.setStations(stations);
    QVERIFY(book.save());
}

void TestTeamCtl::aWriteOnOnePcIsWhatTheOtherChecks()
{
    for (int pc : {1, 2})
        writeBook(pc, {{"lake", m_device->portName(), {}}});
    QVERIFY(writeFile(pcFolder(1) + "/lake.NUI", toBytes(setOf(0x21))));
    QCOMPARE(run(1, {"write", "-p", "lake", pcFolder(1) + "/lake.NUI"}), int(ExitStatus::Ok));
    m_device->setParameterSet(m_device->lastWritten()); // what a read now answers

    // The other PC compares with that write: the station holds it.
    QCOMPARE(run(2, {"check", "-p", "lake"}), int(ExitStatus::Check::Same));
    // A change made past the logbook is drift on the other PC too.
    ParameterSet changed = setOf(0x21);
    changed[4] = 9;
    m_device->setParameterSet(changed);
    QCOMPARE(run(2, {"check", "-p", "lake"}), int(ExitStatus::Check::Differs));

    // Its log names who wrote it, from where, with which program.
    QCOMPARE(run(2, {"log", "lake", "--json"}), int(ExitStatus::Ok));
    QVERIFY2(m_out.contains(QStringLiteral("\"host\":\"") + QSysInfo::machineHostName() + u'"'),
             qPrintable(m_out));
    QVERIFY(m_out.contains(u"\"user\":\""));
    QVERIFY(m_out.contains(u"\"operation\":\"write\""));
    const Logbook::Entries entries = Logbook(m_logbook).entries();
    QCOMPARE(entries.records.size(), 3);
    const LogEntry& write = entries.records[0].entry;
    QCOMPARE(write.frontEnd, "nuvctl");
    QCOMPARE(write.version, QCoreApplication::applicationVersion());
    QCOMPARE(write.port, m_device->portName());
    QCOMPARE(write.portIdentity, "serial://" + QSysInfo::machineHostName() + m_device->portName());
}

void TestTeamCtl::aServerDownKeepsTheWriteAndCheckIsUnknown()
{
    for (int pc : {1, 2})
        writeBook(pc, {{"lake", m_device->portName(), {}}});
    QVERIFY(writeFile(pcFolder(1) + "/lake.NUI", toBytes(setOf(0x31))));
    QVERIFY(m_server->stop());
    // The write goes out; its entry waits on PC 1, and PC 1 is told where.
    const int written = run(1, {"write", "-p", "lake", pcFolder(1) + "/lake.NUI"});
    const QString said = m_err;
    QCOMPARE(written, int(ExitStatus::Ok));
    QCOMPARE(m_device->lastWritten(), setOf(0x31));
    m_device->setParameterSet(m_device->lastWritten());
    QVERIFY2(said.contains(u"Kept on this PC"), qPrintable(said));
    // PC 1's log shows it, marked as waiting, though the server cannot be read.
    QCOMPARE(run(1, {"log", "lake"}), int(ExitStatus::UsageError));
    QVERIFY2(m_out.contains(u"\twrite\tok\t") && m_out.contains(u"NOT YET SENT"),
             qPrintable(m_out));
    // First, as the newest, in the listing's columns: no index (no set of the logbook yet),
    // who and where.
    const QStringList waiting = m_out.section(u'\n', 0, 0).split(u'\t');
    QCOMPARE(waiting.size(), 8);
    QCOMPARE(waiting[1], "lake");
    QCOMPARE(waiting[2], "");
    QCOMPARE(waiting[3], "write");
    QVERIFY(waiting[6].endsWith(u'@' + QSysInfo::machineHostName()));
    QVERIFY(waiting[7].startsWith(u"NOT YET SENT"));
    QCOMPARE(run(1, {"log", "lake", "--json"}), int(ExitStatus::UsageError));
    QVERIFY2(m_out.contains(u"\"not_yet_sent\":true"), qPrintable(m_out));
    // PC 2 cannot know what lake should hold: unknown, never OK.
    QCOMPARE(run(2, {"check", "-p", "lake"}), int(ExitStatus::Check::Unknown));
    QVERIFY(m_server->start());
    // The next command on PC 1 sends it, once; PC 2 then checks against it.
    QCOMPARE(run(1, {"stations"}), int(ExitStatus::Ok));
    QCOMPARE(run(1, {"stations"}), int(ExitStatus::Ok));
    QCOMPARE(run(2, {"check", "-p", "lake"}), int(ExitStatus::Check::Same));
    int writes = 0;
    for (const Logbook::Record& record : Logbook(m_logbook).entries().records) {
        if (record.entry.operation != LogOperation::Write)
            continue;
        ++writes;
        // Kept whole: who and where came through the spool too.
        QVERIFY(!record.entry.portIdentity.isEmpty());
        QCOMPARE(record.entry.version, QCoreApplication::applicationVersion());
    }
    QCOMPARE(writes, 1);
    QCOMPARE(run(1, {"log", "lake"}), int(ExitStatus::Ok));
    QVERIFY(!m_out.contains(u"NOT YET SENT"));
    // Now the logbook's own, newest first: the other PC's check read, then the write.
    QVERIFY2(m_out.contains(u"\tlake\t@-1\twrite\tok\t"), qPrintable(m_out));
}

void TestTeamCtl::aStationsPortByAnyNameIsTheStations()
{
    // The book names the station by a link to its device; transfers go by the bare device.
    const QString link = pcFolder(1) + QStringLiteral("/by-id-lake");
    QDir().mkpath(pcFolder(1));
    QVERIFY(QFile::link(m_device->portName(), link));
    writeBook(1, {{"lake", link, {}}});
    QVERIFY(writeFile(pcFolder(1) + "/lake.NUI", toBytes(setOf(0x41))));
    QCOMPARE(run(1, {"write", "-p", m_device->portName(), pcFolder(1) + "/lake.NUI"}),
             int(ExitStatus::Ok));
    m_device->setParameterSet(m_device->lastWritten());
    QCOMPARE(run(1, {"read", "-p", link, "-o", pcFolder(1) + "/back.NUI"}), int(ExitStatus::Ok));
    const Logbook::Entries entries = Logbook(m_logbook).entries();
    QCOMPARE(entries.records.size(), 2);
    for (const Logbook::Record& record : entries.records)
        QCOMPARE(record.entry.station, "lake");
    // So the check compares with that write, not "never written".
    QCOMPARE(run(1, {"check", "-p", "lake"}), int(ExitStatus::Check::Same));
}

void TestTeamCtl::aRenamedStationKeepsItsHistory()
{
    writeBook(1, {{"hill", m_device->portName(), {}}});
    QVERIFY(writeFile(pcFolder(1) + "/hill.NUI", toBytes(setOf(0x51))));
    QCOMPARE(run(1, {"write", "-p", "hill", pcFolder(1) + "/hill.NUI"}), int(ExitStatus::Ok));
    m_device->setParameterSet(m_device->lastWritten());
    writeBook(1, {{"hill-top", m_device->portName(), {}}});
    QCOMPARE(run(1, {"log", "hill-top"}), int(ExitStatus::Ok));
    QVERIFY2(m_out.contains(u"write"), qPrintable(m_out));
    QCOMPARE(run(1, {"check", "-p", "hill-top"}), int(ExitStatus::Check::Same));
    QCOMPARE(run(1, {"show", "hill-top@latest"}), int(ExitStatus::Ok));
}

void TestTeamCtl::noPasswordIsStoredOrShown()
{
    writeBook(1, {{"lake", m_device->portName(), {}}});
    const QString password = m_server->password();
    const QString withPassword = QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/team%4")
                                     .arg(QString::fromLatin1(PgServer::Admin), password)
                                     .arg(m_server->port())
                                     .arg(m_case);
    // Given on the command line, in the environment or in the settings: refused, and said
    // where a password belongs.
    const QString saved = m_logbook;
    m_logbook = withPassword;
    QCOMPARE(run(1, {"read", "-p", "lake"}), int(ExitStatus::UsageError));
    QVERIFY(m_err.contains(u".pgpass"));
    QVERIFY(!m_err.contains(password));
    QVERIFY(!m_out.contains(password));
    QCOMPARE(m_device->receivedBytes().size(), std::size_t(0));
    m_logbook = saved;

    // With the password where libpq looks for it, everything works, and nothing this PC
    // keeps holds it, even with the server down and entries waiting.
    QVERIFY(run(1, {"read", "-p", "lake"}) == int(ExitStatus::Ok));
    QVERIFY(m_server->stop());
    QVERIFY(run(1, {"read", "-p", "lake"}) == int(ExitStatus::Ok));
    QVERIFY(!m_err.contains(password) && !m_out.contains(password));
    QVERIFY(m_server->start());
    QDirIterator files(pcFolder(1), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int seen = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        ++seen;
        QVERIFY2(!readFile(file).contains(password.toUtf8()), qPrintable(file));
    }
    QVERIFY(seen > 0);
}

void TestTeamCtl::aStationInUseOnAnotherPcIsRefused()
{
    // PC 1 reads lake slowly (the station answers a byte every 60 ms); while it does, PC 2
    // comes to write lake.
    writeBook(1, {{"lake", m_device->portName(), {}}});
    QVERIFY(writeFile(pcFolder(1) + "/lake.NUI", toBytes(setOf(0x61))));
    m_device->setPaceMs(60);
    qputenv("XDG_CONFIG_HOME", (pcFolder(1) + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (pcFolder(1) + QStringLiteral("/data")).toLocal8Bit());
    int first = -1;
    // A QThread, as the serial port wants one.
    std::unique_ptr<QThread> pc1(QThread::create([&] {
        first = runHere(m_logbook, {"read", "-p", "lake"}, nullptr);
    }));
    pc1->start();
    // Until the server knows that PC 1 has it.
    QString held;
    for (int i = 0; i < 1000 && held.isEmpty(); ++i) {
        if (!m_server->psql(QStringLiteral("SELECT \"user\" || '@' || host FROM station_use"),
                            QStringLiteral("team%1").arg(m_case), &held))
            held.clear(); // no table yet
    }
    QString said;
    const int second =
        runHere(m_logbook, {"write", "-p", "lake", pcFolder(1) + "/lake.NUI"}, &said);
    const bool stillReading = pc1->isRunning();
    pc1->wait();
    QVERIFY(stillReading); // else the case shows nothing
    QCOMPARE(first, int(ExitStatus::Ok));
    QVERIFY2(second == int(ExitStatus::Failure), qPrintable(said + QStringLiteral("|") + held));
    const QString login = held.section(u'@', 0, 0);
    QVERIFY2(said.contains(QStringLiteral("lake is in use by %1 on %2 since ")
                               .arg(login, QSysInfo::machineHostName())),
             qPrintable(said));
    // Nothing of PC 2's reached the station.
    QCOMPARE(m_device->writesCompleted(), 0);
    // Once PC 1 is done, PC 2 may, and the station is free again.
    m_device->setPaceMs(1);
    QCOMPARE(runHere(m_logbook, {"write", "-p", "lake", pcFolder(1) + "/lake.NUI"}, &said),
             int(ExitStatus::Ok));
    QString rows;
    m_server->psql(QStringLiteral("SELECT count(*) FROM station_use"),
                   QStringLiteral("team%1").arg(m_case), &rows);
    QCOMPARE(rows, "0");
}

void TestTeamCtl::twoPcsRecordingFleetsAtOnceLoseNoEntry()
{
    // Eight stations, two programs each reading four of them at once, three times over.
    std::vector<std::unique_ptr<SimulatedNuv>> devices;
    QList<Station> stations;
    for (int i = 0; i < 8; ++i) {
        devices.push_back(std::make_unique<SimulatedNuv>());
        devices.back()->setParameterSet(setOf(i));
        stations.append({QStringLiteral("st%1").arg(i), devices.back()->portName(), {}});
    }
    writeBook(1, stations);
    qputenv("XDG_CONFIG_HOME", (pcFolder(1) + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (pcFolder(1) + QStringLiteral("/data")).toLocal8Bit());
    int statuses[2] = {-1, -1};
    std::vector<std::unique_ptr<QThread>> pcs;
    for (int pc = 0; pc < 2; ++pc)
        pcs.emplace_back(QThread::create([&, pc] {
            QStringList arguments{"read"};
            for (int i = pc * 4; i < pc * 4 + 4; ++i)
                arguments << "-p" << QStringLiteral("st%1").arg(i);
            for (int round = 0; round < 3; ++round) {
                const int status = runHere(m_logbook, arguments, nullptr);
                statuses[pc] = std::max(statuses[pc], status);
            }
        }));
    for (const std::unique_ptr<QThread>& pc : pcs)
        pc->start();
    for (const std::unique_ptr<QThread>& pc : pcs)
        pc->wait();
    QCOMPARE(statuses[0], int(ExitStatus::Ok));
    QCOMPARE(statuses[1], int(ExitStatus::Ok));
    QMap<QString, int> perStation;
    for (const Logbook::Record& record : Logbook(m_logbook).entries().records)
        ++perStation[record.entry.station];
    QCOMPARE(perStation.size(), 8);
    for (auto count = perStation.cbegin(); count != perStation.cend(); ++count)
        QCOMPARE(count.value(), 3);
}

void TestTeamCtl::portIdentityPerKind_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("device and a link to it") << "DEVICE"
                                             << "LINK" << true;
    QTest::newRow("raw TCP and RFC 2217 to one server port") << "socket://10.1.2.3:4001"
                                                             << "rfc2217://10.1.2.3:4001" << true;
    QTest::newRow("an IPv4 address written as IPv6") << "rfc2217://[::ffff:10.1.2.3]:4001"
                                                     << "rfc2217://10.1.2.3:4001" << true;
    QTest::newRow("two names of this PC") << "rfc2217://localhost:4001"
                                          << "rfc2217://127.0.0.1:4001" << true;
    QTest::newRow("another TCP port") << "rfc2217://10.1.2.3:4001"
                                      << "rfc2217://10.1.2.3:4002" << false;
    QTest::newRow("another server") << "rfc2217://10.1.2.3:4001"
                                    << "rfc2217://10.1.2.4:4001" << false;
}

void TestTeamCtl::portIdentityPerKind()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    if (a == u"DEVICE")
        a = m_device->portName(); // this case's own
    if (b == u"LINK") {
        b = m_dir.filePath(QStringLiteral("link%1").arg(m_case));
        QVERIFY(QFile::link(a, b));
    }
    const QString identity = PortIdentity::of(a);
    QVERIFY(!identity.isEmpty());
    QCOMPARE(identity == PortIdentity::of(b), same);
    // Ports of this PC are named by it: another PC's device or loopback is another port.
    if (a.startsWith(u"/") || a.contains(u"localhost"))
        QVERIFY2(identity.contains(QSysInfo::machineHostName()), qPrintable(identity));
}

QTEST_GUILESS_MAIN(TestTeamCtl)
#include "tst_teamctl.moc"
