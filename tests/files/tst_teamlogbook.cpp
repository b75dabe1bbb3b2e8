#include "ConfigFile.h"
#include "Logbook.h"
#include "LogbookConnection.h"
#include "LogbookLocation.h"
#include "LogbookSession.h"
#include "PgServer.h"
#include "StationUse.h"

#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <thread>
#include <vector>

namespace {

ParameterSet setOf(std::uint8_t fill)
{
    ParameterSet set;
    set.fill(fill);
    return set;
}

LogEntry entry(const QString& station, QLatin1String operation, qint64 timeMs,
               std::optional<ParameterSet> set = std::nullopt)
{
    LogEntry e;
    e.timeMs = timeMs;
    e.host = QStringLiteral("pc1");
    e.user = QStringLiteral("anna");
    e.frontEnd = LogFrontEnd::Nuvctl;
    e.operation = operation;
    e.station = station;
    e.port = QStringLiteral("socket://%1:4001").arg(station);
    e.outcome = LogOutcome::Ok;
    e.message = QStringLiteral("message ' with \\ quotes");
    e.set = set;
    return e;
}

} // namespace

// The team's logbook on a real PostgreSQL server the test starts itself, beside the file
// logbook: the same behaviour through the same code, and what only a server brings (roles,
// passwords, TLS, a server that goes away).
class TestTeamLogbook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void whereNamesTheEngine_data();
    void whereNamesTheEngine();
    void theChosenLogbook();
    void bothEnginesKeepTheSameHistory_data();
    void bothEnginesKeepTheSameHistory();
    void aStationsHistoryFollowsItsPortsIdentity_data();
    void aStationsHistoryFollowsItsPortsIdentity();
    void manyWritersAtOnceLoseNoEntry();
    void aRoleThatMayNotMakeTablesIsToldTheSql();
    void sslmodeIsHonoured();
    void aServerThatIsDownIsUnreachable();
    void aStationInUseIsRefusedWithItsHolder();

private:
    // A new, empty logbook on the engine: a file, or a database of its own on the server.
    QString newLogbook(bool server);

    std::unique_ptr<PgServer> m_server;
    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestTeamLogbook::initTestCase()
{
    // However the test is run, what it keeps stays in its own folders.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    m_server = std::make_unique<PgServer>();
    QVERIFY2(m_server->problem().isEmpty(), qPrintable(m_server->problem()));
    // The password where libpq looks for it, never in the logbook's place.
    qputenv("PGPASSWORD", m_server->password().toUtf8());
}

QString TestTeamLogbook::newLogbook(bool server)
{
    const QString name = QStringLiteral("logbook%1").arg(++m_count);
    if (!server)
        return m_dir.filePath(name + QStringLiteral(".sqlite"));
    if (!m_server->createDatabase(name))
        qFatal("no database");
    return m_server->uri(name);
}

void TestTeamLogbook::whereNamesTheEngine_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("problemHas"); // empty: usable
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("optionsHave");

    QTest::newRow("file") << "/srv/nuv/logbook.sqlite" << false << ""
                          << "" << -1 << ""
                          << ""
                          << "";
    QTest::newRow("full uri") << "postgresql://anna@db.example:5433/nuv?sslmode=verify-full" << true
                              << ""
                              << "db.example" << 5433 << "anna"
                              << "nuv"
                              << "sslmode='verify-full'";
    QTest::newRow("short scheme") << "postgres://db/nuv" << true << ""
                                  << "db" << -1 << ""
                                  << "nuv"
                                  << "connect_timeout=3";
    QTest::newRow("ipv6") << "postgresql://[::1]:5432/nuv" << true << ""
                          << "::1" << 5432 << ""
                          << "nuv"
                          << "";
    QTest::newRow("all from libpq") << "postgresql:///nuv" << true << ""
                                    << "" << -1 << ""
                                    << "nuv"
                                    << "";
    QTest::newRow("password in user info") << "postgresql://anna:s3cret@db/nuv" << true << ".pgpass"
                                           << "" << -1 << ""
                                           << ""
                                           << "";
    QTest::newRow("empty password") << "postgresql://anna:@db/nuv" << true << ".pgpass"
                                    << "" << -1 << ""
                                    << ""
                                    << "";
    QTest::newRow("password in query")
        << "postgresql://anna@db/nuv?password=s3cret" << true << ".pgpass"
        << "" << -1 << ""
        << ""
        << "";
    QTest::newRow("keyword string") << "host=db password=s3cret" << false << "postgresql://"
                                    << "" << -1 << ""
                                    << ""
                                    << "";
    QTest::newRow("bad port") << "postgresql://db:99999/nuv" << true << "no port"
                              << "" << -1 << ""
                              << ""
                              << "";
}

void TestTeamLogbook::whereNamesTheEngine()
{
    QFETCH(QString, where);
    QFETCH(bool, server);
    QFETCH(QString, problemHas);
    const LogbookLocation location(where);
    QCOMPARE(location.isServer(), server);
    if (!problemHas.isEmpty()) {
        QVERIFY2(location.problem().contains(problemHas), qPrintable(location.problem()));
        // Never the password, in the problem or in what is shown.
        QVERIFY(!location.problem().contains(u"s3cret"));
        QVERIFY(!location.text().contains(u"s3cret"));
        // And nothing goes to a server with it.
        const Logbook::Status status = Logbook(location).record(entry("x", LogOperation::Read, 1));
        QVERIFY(status.failed());
        QVERIFY(!status.message.contains(u"s3cret"));
        return;
    }
    QVERIFY2(location.problem().isEmpty(), qPrintable(location.problem()));
    if (!server)
        return;
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, database);
    QFETCH(QString, optionsHave);
    QCOMPARE(location.host(), host);
    QCOMPARE(location.port(), port);
    QCOMPARE(location.user(), user);
    QCOMPARE(location.database(), database);
    QVERIFY2(location.connectOptions().contains(optionsHave),
             qPrintable(location.connectOptions()));
    // A server out of reach never holds the work up for long.
    QVERIFY(location.connectOptions().contains(u"connect_timeout="));
}

void TestTeamLogbook::theChosenLogbook()
{
    // --logbook, else NUV_LOGBOOK, else the settings, else this user's file.
    const QString settings = m_dir.filePath(QStringLiteral("nuv_ini.conf"));
    qunsetenv(LogbookLocation::Environment);
    QCOMPARE(LogbookLocation::chosen({}, settings).path(), Logbook::defaultPath());
    QVERIFY(ConfigFile(settings).write(
        LogbookLocation::settingsSection(),
        {{LogbookLocation::settingsKey(), QStringLiteral("postgresql://team@db/nuv")}}));
    QCOMPARE(LogbookLocation::chosen({}, settings).text(), "postgresql://team@db/nuv");
    qputenv(LogbookLocation::Environment, "/tmp/from-environment.sqlite");
    QCOMPARE(LogbookLocation::chosen({}, settings).path(), "/tmp/from-environment.sqlite");
    QCOMPARE(LogbookLocation::chosen(QStringLiteral("postgresql:///given"), settings).database(),
             "given");
    qunsetenv(LogbookLocation::Environment);
}

void TestTeamLogbook::bothEnginesKeepTheSameHistory_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestTeamLogbook::bothEnginesKeepTheSameHistory()
{
    QFETCH(bool, server);
    const Logbook logbook(newLogbook(server));
    QCOMPARE(logbook.location().isServer(), server);
    // Nothing recorded yet: nothing found, nothing made.
    QVERIFY(logbook.entries().records.isEmpty());
    QCOMPARE(logbook.entries().status.kind, Logbook::Status::Kind::Done);

    ParameterSet changed = setOf(1);
    changed[4] = 9; // one field
    const qint64 t = 1'767'000'000'000;
    QList<LogEntry> entries = {
        entry("north", LogOperation::Read, t, setOf(1)),
        entry("north", LogOperation::Write, t + 1000, changed),
        entry("south", LogOperation::Write, t + 1000, setOf(2)),
        entry("north", LogOperation::Clock, t + 2000),
    };
    entries[3].outcome = LogOutcome::LinkError;
    entries[3].file = QStringLiteral("/home/anna/ñorth.NUI");
    entries[3].said = QStringList{QString(LogSaid::LinkError), QStringLiteral("Verbindung „weg“")};
    QCOMPARE(logbook.record(entries).kind, Logbook::Status::Kind::Done);
    // The logbook fills in the moment, the host and the user.
    LogEntry stamped;
    stamped.operation = LogOperation::FileSave;
    stamped.outcome = LogOutcome::Ok;
    QCOMPARE(logbook.record(stamped).kind, Logbook::Status::Kind::Done);

    const Logbook::Entries read = logbook.entries();
    QCOMPARE(read.status.kind, Logbook::Status::Kind::Done);
    QCOMPARE(read.records.size(), 5);
    for (int i = 0; i < 4; ++i) {
        LogEntry back = read.records[i].entry;
        back.id = 0;
        QVERIFY(!back.uuid.isEmpty());
        back.uuid.clear();
        QCOMPARE(back, entries[i]);
    }
    QVERIFY(!read.records[4].entry.host.isEmpty());
    QVERIFY(!read.records[4].entry.user.isEmpty());
    QVERIFY(read.records[4].entry.timeMs > t);
    QVERIFY(!read.records[0].changed);
    QVERIFY(read.records[1].changed);
    QCOMPARE(read.records[1].changed->size(), 1);

    QCOMPARE(logbook.stations(), (QStringList{"north", "south"}));
    QCOMPARE(logbook.lastWritten(QStringLiteral("north")).entry->set, changed);
    QCOMPARE(logbook.beforeLastWrite(QStringLiteral("north")).entry->set, setOf(1));
    QCOMPARE(logbook.resolve(QStringLiteral("north@latest")).entry->set, changed);
    QCOMPARE(logbook.resolve(QStringLiteral("north@-1")).entry->set, setOf(1));
    QVERIFY(logbook.resolve(QStringLiteral("north@-2")).problem.contains(u"north@-1"));
    Logbook::Filter since;
    since.sinceMs = t + 500;
    since.stations = {QStringLiteral("north")};
    const Logbook::Entries later = logbook.entries(since);
    QCOMPARE(later.records.size(), 2);
    // The set before the first one listed still tells what changed.
    QVERIFY(later.records[0].changed);

    // Newest first, a page at a time over one connection: each set with its index NAME@-N
    // and the set before it, what was said as data.
    LogbookSession session;
    Logbook::Selection north;
    north.stations = {QStringLiteral("north")};
    const Logbook::Page first = logbook.newest(north, {}, 2, session);
    QCOMPARE(first.status.kind, Logbook::Status::Kind::Done);
    QVERIFY(session.isOpen());
    QCOMPARE(first.entries.size(), 2);
    QCOMPARE(first.entries[0].record.entry.operation, LogOperation::Clock);
    QCOMPARE(first.entries[0].record.entry.said, entries[3].said);
    QCOMPARE(first.entries[1].back, 0);
    QCOMPARE(first.entries[1].before, setOf(1));
    QVERIFY(!first.next.end);
    const Logbook::Page second = logbook.newest(north, first.next, 2, session);
    QCOMPARE(second.status.kind, Logbook::Status::Kind::Done);
    QCOMPARE(second.entries.size(), 1);
    QCOMPARE(second.entries[0].back, 1);
    QVERIFY(!second.entries[0].before);
    QVERIFY(second.next.end);
    // All stations: the newest first, in the order of recording.
    const Logbook::Page all = logbook.newest({}, {}, 10, session);
    QCOMPARE(all.entries.size(), 5);
    QCOMPARE(all.entries[0].record.entry.operation, LogOperation::FileSave);
    QCOMPARE(all.entries[4].record.entry.operation, LogOperation::Read);

    // What was said is covered by the checksum on both engines: changed behind the
    // logbook's back, the entry is damaged and said so, never shown as said.
    {
        LogbookConnection connection(logbook.location(), false);
        QCOMPARE(connection.state(), LogbookConnection::State::Open);
        QSqlQuery query(connection.database());
        QVERIFY2(query.exec(QStringLiteral("UPDATE entry SET said = '[\"link-error\",\"other\"]' "
                                           "WHERE said IS NOT NULL")),
                 qPrintable(query.lastError().text()));
        QCOMPARE(query.numRowsAffected(), 1);
    }
    const Logbook::Page tampered = logbook.newest(north, {}, 10);
    QCOMPARE(tampered.entries.size(), 3);
    QVERIFY(tampered.entries[0].record.entry.damage.contains(u"checksum"));
    QCOMPARE(tampered.entries[1].back, 0);
}

void TestTeamLogbook::aStationsHistoryFollowsItsPortsIdentity_data()
{
    bothEnginesKeepTheSameHistory_data();
}

void TestTeamLogbook::aStationsHistoryFollowsItsPortsIdentity()
{
    // hill was renamed hill-top in the book; its port is the same. A port that no station
    // names keeps its own history, whatever name reached it.
    QFETCH(bool, server);
    Logbook logbook(newLogbook(server));
    auto askedFor = std::make_shared<int>(0); // how often an identity was looked up
    logbook.setIdentities([askedFor](const QString& name) -> QString {
        ++*askedFor;
        if (name == u"hill-top")
            return QStringLiteral("tcp://10.0.0.7:4001");
        if (name == u"socket://spare.example:4002" || name == u"rfc2217://10.0.0.9:4002")
            return QStringLiteral("tcp://10.0.0.9:4002");
        return {};
    });
    LogEntry written = entry("hill", LogOperation::Write, 1000, setOf(3));
    written.portIdentity = QStringLiteral("tcp://10.0.0.7:4001");
    LogEntry read = entry("hill", LogOperation::Read, 2000, setOf(4));
    read.portIdentity = written.portIdentity;
    LogEntry spare = entry("", LogOperation::Read, 3000, setOf(5));
    spare.port = QStringLiteral("rfc2217://10.0.0.9:4002");
    spare.portIdentity = QStringLiteral("tcp://10.0.0.9:4002");
    LogEntry other = entry("lake", LogOperation::Write, 4000, setOf(6));
    QVERIFY(!logbook.record({written, read, spare, other}).failed());

    QCOMPARE(logbook.lastWritten(QStringLiteral("hill-top")).entry->set, setOf(3));
    QCOMPARE(logbook.resolve(QStringLiteral("hill-top@latest")).entry->set, setOf(4));
    QCOMPARE(logbook.beforeLastWrite(QStringLiteral("hill-top")).entry.has_value(), false);
    Logbook::Filter filter;
    filter.stations = {QStringLiteral("hill-top")};
    QCOMPARE(logbook.entries(filter).records.size(), 2);
    filter.stations = {QStringLiteral("socket://spare.example:4002")};
    const Logbook::Entries byOtherName = logbook.entries(filter);
    QCOMPARE(byOtherName.records.size(), 1);
    QCOMPARE(byOtherName.records[0].entry.port, spare.port);
    QCOMPARE(byOtherName.records[0].entry.portIdentity, spare.portIdentity);
    // And nothing of another station's.
    filter.stations = {QStringLiteral("lake")};
    QCOMPARE(logbook.entries(filter).records.size(), 1);

    // The history newest first follows it too: hill's sets are hill-top@-0 and @-1.
    Logbook::Selection hillTop;
    hillTop.stations = {QStringLiteral("hill-top")};
    const Logbook::Page page = logbook.newest(hillTop, {}, 10);
    QCOMPARE(page.status.kind, Logbook::Status::Kind::Done);
    QCOMPARE(page.entries.size(), 2);
    QCOMPARE(page.entries[0].back, 0);
    QCOMPARE(page.entries[0].before, setOf(3));
    QCOMPARE(page.entries[1].back, 1);
    // Also a page at a time: the second page counts on from the first.
    const Logbook::Page newer = logbook.newest(hillTop, {}, 1);
    QCOMPARE(newer.entries.size(), 1);
    QCOMPARE(newer.entries[0].before, setOf(3));
    // Looked up once for a listing (a network port's may take a host lookup), not a page.
    const int asked = *askedFor;
    const Logbook::Page older = logbook.newest(hillTop, newer.next, 1);
    QCOMPARE(older.entries.size(), 1);
    QCOMPARE(older.entries[0].back, 1);
    QCOMPARE(*askedFor, asked);
    Logbook::Selection spareByOtherName;
    spareByOtherName.stations = {QStringLiteral("socket://spare.example:4002")};
    const Logbook::Page spares = logbook.newest(spareByOtherName, {}, 10);
    QCOMPARE(spares.entries.size(), 1);
    QCOMPARE(spares.entries[0].record.entry.port, spare.port);
}

void TestTeamLogbook::manyWritersAtOnceLoseNoEntry()
{
    // Threads of several programs' worth, each a connection of its own, all new names at once.
    const Logbook logbook(newLogbook(true));
    constexpr int Threads = 8;
    constexpr int Each = 25;
    std::vector<std::thread> threads;
    std::atomic_int failures{0};
    for (int i = 0; i < Threads; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < Each; ++n) {
                LogEntry e = entry(QStringLiteral("st%1").arg(n % 5), LogOperation::Read, 1 + n);
                e.message = QStringLiteral("thread %1 entry %2").arg(i).arg(n);
                const Logbook::Status status = logbook.record(e);
                if (status.kind != Logbook::Status::Kind::Done) {
                    qWarning() << status.message;
                    ++failures;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(logbook.entries().records.size(), Threads * Each);
}

void TestTeamLogbook::aRoleThatMayNotMakeTablesIsToldTheSql()
{
    const QString where = newLogbook(true);
    const QString database = where.section(u'/', -1);
    QVERIFY(m_server->psql(
        QStringLiteral("CREATE ROLE operator LOGIN PASSWORD '%1'").arg(m_server->password())));
    const Logbook logbook(m_server->uri(database, QStringLiteral("operator")));
    // Kept on this PC meanwhile, and said why.
    const Logbook::Status refused = logbook.record(entry("north", LogOperation::Read, 1));
    QCOMPARE(refused.kind, Logbook::Status::Kind::Kept);
    QVERIFY2(refused.message.contains(u"operator may not make the logbook's tables"),
             qPrintable(refused.message));
    QVERIFY(refused.message.contains(u"CREATE TABLE entry"));
    QVERIFY(refused.message.contains(u"GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA "
                                     u"public TO operator"));

    // What it says to run is enough.
    QString script;
    for (const QString& statement :
         LogbookConnection::schemaStatements(LogbookConnection::Engine::Postgres))
        script += statement + QStringLiteral(";\n");
    script +=
        QStringLiteral("GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA public TO "
                       "operator; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO operator;");
    QString out;
    QVERIFY2(m_server->psql(script, database, &out), qPrintable(out));
    QCOMPARE(logbook.record(entry("north", LogOperation::Read, 2)).kind,
             Logbook::Status::Kind::Done);
    // The kept one first.
    const Logbook::Entries entries = logbook.entries();
    QCOMPARE(entries.records.size(), 2);
    QCOMPARE(entries.records[0].entry.timeMs, 1);
}

void TestTeamLogbook::sslmodeIsHonoured()
{
    // This server speaks no TLS: a logbook that asks for it is refused, not used in the clear.
    const QString where = newLogbook(true);
    const Logbook required(where + QStringLiteral("?sslmode=require"));
    const Logbook::Status status = required.record(entry("north", LogOperation::Read, 1));
    QCOMPARE(status.kind, Logbook::Status::Kind::Kept);
    QVERIFY2(status.message.contains(u"SSL"), qPrintable(status.message));
    const Logbook plain(where + QStringLiteral("?sslmode=disable"));
    QCOMPARE(plain.record(entry("north", LogOperation::Read, 1)).kind, Logbook::Status::Kind::Done);
}

void TestTeamLogbook::aServerThatIsDownIsUnreachable()
{
    const Logbook logbook(newLogbook(true));
    QCOMPARE(logbook.record(entry("north", LogOperation::Read, 1)).kind,
             Logbook::Status::Kind::Done);
    QVERIFY(m_server->stop());
    // The entry is kept on this PC, and its reads say the server is out of reach.
    const Logbook::Status down = logbook.record(entry("north", LogOperation::Read, 2));
    QCOMPARE(down.kind, Logbook::Status::Kind::Kept);
    QCOMPARE(logbook.spool().waiting(), 1);
    QCOMPARE(logbook.entries().status.kind, Logbook::Status::Kind::Unreachable);
    QCOMPARE(logbook.lastWritten(QStringLiteral("north")).status.kind,
             Logbook::Status::Kind::Unreachable);
    QVERIFY(m_server->start());
    // Back: the kept entry goes first, once, however many programs replay.
    QCOMPARE(Logbook(logbook.path()).recordKept().kind, Logbook::Status::Kind::Done);
    QCOMPARE(logbook.record(entry("north", LogOperation::Read, 3)).kind,
             Logbook::Status::Kind::Done);
    QCOMPARE(logbook.spool().waiting(), 0);
    QList<qint64> times;
    for (const Logbook::Record& record : logbook.entries().records)
        times << record.entry.timeMs;
    QCOMPARE(times, (QList<qint64>{1, 2, 3}));
}

void TestTeamLogbook::aStationInUseIsRefusedWithItsHolder()
{
    const Logbook logbook(newLogbook(true));
    {
        const StationUse first(logbook, QStringLiteral("lake"), {});
        QVERIFY2(first.refusal().isEmpty(), qPrintable(first.refusal()));
        const StationUse second(logbook, QStringLiteral("lake"), {});
        QVERIFY2(second.refusal().startsWith(u"lake is in use by "), qPrintable(second.refusal()));
        QVERIFY(second.refusal().contains(
            QStringLiteral(" on %1 since ").arg(QSysInfo::machineHostName())));
        // Another station is free.
        const StationUse other(logbook, QStringLiteral("hill"), {});
        QVERIFY(other.refusal().isEmpty());
    }
    // Released with the transfer.
    const StationUse again(logbook, QStringLiteral("lake"), {});
    QVERIFY(again.refusal().isEmpty());
    // A file logbook is one PC's: nothing claimed.
    const Logbook file(newLogbook(false));
    const StationUse one(file, QStringLiteral("lake"), {});
    const StationUse two(file, QStringLiteral("lake"), {});
    QVERIFY(two.refusal().isEmpty());
}

QTEST_GUILESS_MAIN(TestTeamLogbook)
#include "tst_teamlogbook.moc"
