#include "ChangedFields.h"
#include "FileSizeLimit.h"
#include "Logbook.h"
#include "LogbookConnection.h"
#include "LogbookSpool.h"
#include "SaidOnce.h"
#include "SetReference.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <latch>
#include <map>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

// Milliseconds since the epoch for an ISO text read as UTC: "1970-01-01T00:00:01" gives 1000. The
// text must carry no zone suffix, as the zone is put on afterwards.
qint64 at(const char* utc)
{
    // Without a suffix Qt parses the text as local time. Setting the zone afterwards keeps the
    // clock reading and changes only its meaning; a conversion with toUTC() would move it by the
    // ten hours of the test's zone.
    QDateTime time = QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODateWithMs);
    time.setTimeZone(QTimeZone::utc());
    return time.toMSecsSinceEpoch();
}

// A set whose bytes all hold one value, so a test can tell by any single byte which set it got
// back.
ParameterSet setOf(std::uint8_t fill)
{
    ParameterSet set;
    set.fill(fill);
    return set;
}

LogEntry entry(const QString& station, QLatin1String operation, QLatin1String outcome,
               const char* utc, std::optional<ParameterSet> set = std::nullopt)
{
    LogEntry e;
    e.timeMs = at(utc);
    e.host = QStringLiteral("pc1");
    e.user = QStringLiteral("anna");
    e.frontEnd = LogFrontEnd::Nuvctl;
    e.operation = operation;
    e.station = station;
    e.port = QStringLiteral("socket://%1:4001").arg(station);
    e.outcome = outcome;
    e.message = QStringLiteral("message");
    e.set = set;
    return e;
}

// Runs statements on a logbook file directly, as another program would.
bool execute(const QString& path, const QStringList& statements)
{
    // Stays true only if the file opened and every statement ran. After the first failure the
    // remaining statements are skipped, so a later one never runs on a half-prepared file.
    bool ok = true;
    {
        // The inner block destroys the query and the database handle before removeDatabase(),
        // which Qt requires: a connection removed while still referenced leaves its handles
        // unusable and prints a warning. Removal also frees the name "test" for the next call, so
        // these helpers must not run at the same time as each other.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (ok && !query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                ok = false;
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test"));
    return ok;
}

// First column of the first row as text. The result is empty when the file does not open, the
// statement fails, no row comes back or the value is NULL, so callers compare with a text that is
// not empty. Opening a missing path would create the file, as SQLite does by default.
QString queryOne(const QString& path, const QString& statement)
{
    QString value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test"));
    return value;
}

// The messages in list order. Tests that number their messages use this to check both which
// entries were listed and in what order.
QStringList messagesOf(const QList<Logbook::Record>& records)
{
    QStringList messages;
    for (const Logbook::Record& record : records)
        messages << record.entry.message;
    return messages;
}

} // namespace

class TestLogbook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void theLogbookLivesInTheUsersDataFolder();
    void keepsEveryPartOfAnEntry();
    void timeTextIsIso8601InUtc();
    void threadsAndProgramsLoseNoEntry();
    void manyMakeANewLogbookAtOnce();
    void aFolderItCannotWriteFailsGracefully_data();
    void aFolderItCannotWriteFailsGracefully();
    void aFullDiskFailsGracefully();
    void aDamagedLogbookIsSetAside_data();
    void aDamagedLogbookIsSetAside();
    void aNewerLogbookIsLeftAlone();
    void failuresAreSaidOnce();
    void referenceForms_data();
    void referenceForms();
    void referencesResolveToTheRightSets_data();
    void referencesResolveToTheRightSets();
    void lastWriteAndTheSetBeforeIt();
    void entriesListTheFieldsThatChanged();
    void damagedEntriesAreNeverUsed_data();
    void damagedEntriesAreNeverUsed();
    void anOlderLogbookGetsChecksumsFromWhatItHolds();
    void theOrderOfRecordingNotTheClock();
    void anEntryIsRecordedOnceByItsUuid();
    void entriesItCannotTakeNowAreKeptAndRecordedOnce();
    void aSpoolKeepsEachLogbooksOwn();
    void aDamagedLogbookIsSaidAndLeftAloneByReads();
    void aFullDiskIsSaidSo();

private:
    // Only a path: init() does not make the NUV_Ini folder, so a test starts without folder or
    // file unless it creates them.
    QString logPath() const { return m_dir.filePath(QStringLiteral("NUV_Ini/logbook.sqlite")); }
    // Sorted names of the files beside and including the logbook. Comparing this with the single
    // name logbook.sqlite also shows that no set-aside copy and no -wal or -shm file of SQLite is
    // left behind.
    QStringList folderFiles() const
    {
        return QDir(m_dir.filePath(QStringLiteral("NUV_Ini"))).entryList(QDir::Files, QDir::Name);
    }
    // The logbook that the reference and restore cases share.
    void recordHistory(const Logbook& logbook);

    // Owns the folder on disk. Replacing it in init() deletes the previous test's folder with
    // everything in it, so permissions taken away by a test must be given back before then.
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QDir m_dir;
};

void TestLogbook::initTestCase()
{
    // Far from UTC, so a day or a time taken as local time shows.
    qputenv("TZ", "HST10");
    // Makes the C library take up the changed variable. In the POSIX form the number counts hours
    // west of Greenwich, so HST10 is ten hours behind UTC, with no summer time. Programs started
    // by the tests inherit it.
    tzset();
}

void TestLogbook::init()
{
    m_tempDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tempDir->isValid());
    m_dir = QDir(m_tempDir->path());
}

void TestLogbook::theLogbookLivesInTheUsersDataFolder()
{
    // One file for both programs, whatever each calls itself.
    QStandardPaths::setTestModeEnabled(true);
    // The generic location has no application name in it, unlike the application data location, so
    // it can be the same for both programs. Test mode keeps the path away from the user's real
    // data.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString previousName = QCoreApplication::applicationName();
    QStringList paths;
    for (const char* name : {"nuv-ini", "nuvctl"}) {
        QCoreApplication::setApplicationName(QString::fromLatin1(name));
        paths << Logbook::defaultPath();
    }
    // The name and the test mode are global to the process, so both are put back before the
    // comparison, which would leave the function if it failed.
    QCoreApplication::setApplicationName(previousName);
    QStandardPaths::setTestModeEnabled(false);
    QCOMPARE(paths, QStringList(2, data + "/NUV_Ini/logbook.sqlite"));
}

void TestLogbook::keepsEveryPartOfAnEntry()
{
    const Logbook logbook(logPath());
    // Looking into a logbook that is not there finds nothing and makes nothing.
    const Logbook::Entries none = logbook.entries();
    QVERIFY(none.records.isEmpty());
    QCOMPARE(none.status.kind, Logbook::Status::Kind::Done);
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("NUV_Ini"))));

    LogEntry full = entry(QStringLiteral("north"), LogOperation::Write, LogOutcome::Ok,
                          "2026-03-01T12:34:56.789", setOf(7));
    full.host = QStringLiteral("observatory-pc");
    full.user = QStringLiteral("björn");
    full.frontEnd = LogFrontEnd::Window;
    full.file = QStringLiteral("/home/björn/north.NUI");
    full.message = QStringLiteral("Parameter write successful...");
    full.set->at(50) = 0xff;
    LogEntry stamped; // the logbook fills in time, host and user; no set, empty texts
    stamped.operation = LogOperation::Clock;
    stamped.outcome = LogOutcome::LinkError;

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(logbook.record(full).kind, Logbook::Status::Kind::Done);
    QCOMPARE(logbook.record(stamped).kind, Logbook::Status::Kind::Done);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const Logbook::Entries listed = logbook.entries();
    QCOMPARE(listed.status.kind, Logbook::Status::Kind::Done);
    QCOMPARE(listed.records.size(), 2);
    LogEntry first = listed.records[0].entry;
    QVERIFY(first.id > 0);
    full.id = first.id;
    // The logbook gave it an id of its own.
    QCOMPARE(first.uuid.size(), 36);
    full.uuid = first.uuid;
    QCOMPARE(first, full);
    QCOMPARE(first.time(), QDateTime(QDate(2026, 3, 1), QTime(12, 34, 56, 789), QTimeZone::utc()));

    const LogEntry second = listed.records[1].entry;
    QVERIFY(second.timeMs >= before && second.timeMs <= after);
    QCOMPARE(second.host, QSysInfo::machineHostName());
    QCOMPARE(second.user, QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    QVERIFY(!second.set);
    QCOMPARE(second.station, QString());
    QCOMPARE(logbook.stations(), QStringList{QStringLiteral("north")});

    // What sqlite3 shows of it.
    QCOMPARE(
        queryOne(logPath(), QStringLiteral("SELECT time || '|' || host || '|' || station || "
                                           "'|' || operation || '|' || outcome || '|' || file "
                                           "|| '|' || length(bytes) FROM entry_text ORDER BY id "
                                           "LIMIT 1")),
        QStringLiteral("2026-03-01T12:34:56.789Z|observatory-pc|north|write|ok|/home/björn/"
                       "north.NUI|51"));
    // The file: SQLite in WAL mode, with the schema's version.
    QCOMPARE(queryOne(logPath(), QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    QCOMPARE(queryOne(logPath(), QStringLiteral("PRAGMA user_version")).toInt(),
             LogbookConnection::currentVersion());
}

void TestLogbook::timeTextIsIso8601InUtc()
{
    // The quick formatting against Qt's own, over four centuries, leap days and the ends of
    // days included.
    LogEntry e;
    const qint64 first = at("1900-01-01T00:00:00");
    const qint64 last = at("2300-01-01T00:00:00");
    // A fixed seed gives the same times in each run, so a failure can be repeated.
    QRandomGenerator random(28);
    // Negative values are the hard ones: -1 is 1969-12-31T23:59:59.999, so the split into days and
    // time of day has to round down, not towards zero. The year 2000 has a 29 February and 2100
    // has none, which tells the 400-year rule from the 100-year rule.
    QList<qint64> times = {0,
                           -1,
                           1,
                           at("2024-02-29T23:59:59.999"),
                           at("2000-02-29T00:00:00"),
                           at("2100-03-01T00:00:00"),
                           at("1969-12-31T23:59:59.999"),
                           first,
                           last};
    // The span is 146097 days, about 1.26e13 ms, too large for a 32-bit bound, so the offset is
    // drawn as a double. A double holds whole numbers exactly up to 2^53, about 9e15, so no
    // precision is lost over this range.
    for (int i = 0; i < 20000; ++i)
        times << first + qint64(random.bounded(double(last - first)));
    for (qint64 ms : times) {
        e.timeMs = ms;
        QCOMPARE(e.timeText(), e.time().toString(Qt::ISODateWithMs));
    }
    e.timeMs = at("2026-03-01T12:34:56.789");
    QCOMPARE(e.timeText(), QStringLiteral("2026-03-01T12:34:56.789Z"));
}

// Six threads and three programs write 120 entries each, 1080 in all, under nine different station
// names. The threads share one const Logbook without a lock of their own, so record() itself has
// to cope with simultaneous calls. Each writer numbers its messages from 0, which makes a lost,
// doubled or reordered entry visible per station.
void TestLogbook::threadsAndProgramsLoseNoEntry()
{
    // A fleet's threads and several programs record into one new logbook at the same moment.
    constexpr int Threads = 6;
    constexpr int Programs = 3;
    constexpr int Each = 120;
    const Logbook logbook(logPath());

    std::vector<std::unique_ptr<QProcess>> programs;
    for (int p = 0; p < Programs; ++p) {
        auto process = std::make_unique<QProcess>();
        // start() returns without waiting for the program's work, so the programs are under way
        // while the threads below are being started.
        process->start(QStringLiteral(LOGBOOK_WRITER),
                       {logPath(), QStringLiteral("program%1").arg(p), QString::number(Each)});
        programs.push_back(std::move(process));
    }
    std::atomic_int failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < Each; ++i) {
                LogEntry e = entry(QStringLiteral("thread%1").arg(t), LogOperation::Read,
                                   LogOutcome::Ok, "2026-03-01T00:00:00", setOf(std::uint8_t(i)));
                e.timeMs = 0;
                e.message = QString::number(i);
                // Failures are counted and checked on the main thread later. A QVERIFY here would
                // leave only the lambda and not the test.
                if (logbook.record(e).failed())
                    ++failures;
            }
        });
    }
    // The threads are joined before the first check: a failing check leaves the function, and
    // destroying a std::thread that is still joinable ends the whole process.
    for (std::thread& thread : threads)
        thread.join();
    // The result is not used, because waitForFinished() also returns false for a program that had
    // already finished. The state checked in the next loop tells that apart from a timeout after
    // 120 seconds.
    for (const auto& process : programs)
        process->waitForFinished(120000);
    for (const auto& process : programs) {
        QCOMPARE(process->state(), QProcess::NotRunning);
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->readAllStandardOutput(), QByteArray());
        QCOMPARE(process->exitCode(), 0);
    }
    QCOMPARE(failures.load(), 0);

    const Logbook::Entries listed = logbook.entries();
    QCOMPARE(listed.status.kind, Logbook::Status::Kind::Done);
    std::map<QString, QStringList> byStation;
    std::set<qint64> ids;
    for (const Logbook::Record& record : listed.records) {
        byStation[record.entry.station] << record.entry.message;
        ids.insert(record.entry.id);
    }
    QCOMPARE(byStation.size(), std::size_t(Threads + Programs));
    // The messages "0" to "119" in order. Comparing whole lists covers count, order and duplicates
    // in one step.
    QStringList expected;
    for (int i = 0; i < Each; ++i)
        expected << QString::number(i);
    for (auto& [station, messages] : byStation) {
        // Each writer's entries, in its order, none lost, none twice.
        QVERIFY2(messages == expected, qPrintable(station));
    }
    // A set drops duplicates, so 1080 ids here mean that no two entries share one, across threads
    // and programs.
    QCOMPARE(ids.size(), std::size_t((Threads + Programs) * Each));
}

void TestLogbook::manyMakeANewLogbookAtOnce()
{
    // The first entries of a new logbook, all at the same moment: one of them makes the
    // tables while the others look at the file. None may take the half-made logbook for
    // someone else's database.
    constexpr int Rounds = 40;
    constexpr int Threads = 6;
    for (int round = 0; round < Rounds; ++round) {
        const QString path = m_dir.filePath(QStringLiteral("round%1/logbook.sqlite").arg(round));
        const Logbook logbook(path);
        // Holds each thread until all six have arrived, so that record() is called as nearly at
        // once as possible instead of in the order the threads were started.
        std::latch start(Threads);
        std::vector<Logbook::Status> statuses(Threads);
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                // Each thread writes only its own element, and the vector has its full size
                // beforehand, so no lock is needed. The main thread reads the results after
                // joining.
                statuses[std::size_t(t)] =
                    logbook.record(entry(QStringLiteral("north"), LogOperation::Clock,
                                         LogOutcome::Ok, "2026-03-01T00:00:00"));
            });
        for (std::thread& thread : threads)
            thread.join();
        for (const Logbook::Status& status : statuses)
            QVERIFY2(status.kind == Logbook::Status::Kind::Done, qPrintable(status.message));
        QCOMPARE(logbook.entries().records.size(), Threads);
    }
}

void TestLogbook::aFolderItCannotWriteFailsGracefully_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("a logbook in a read-only folder") << true;
    QTest::newRow("no folder, and it cannot be made") << false;
}

// Runs the writer program without privileges against a folder closed to writing, and expects one
// message, exit code 1 and nothing changed on disk. With a logbook present the inner folder is
// closed; without one the parent is closed, so NUV_Ini cannot be made. The permissions go back to
// 0700 before the checks, as a failing check would otherwise leave a folder that cannot be
// deleted.
void TestLogbook::aFolderItCannotWriteFailsGracefully()
{
    QFETCH(bool, existing);
    const QString folder = m_dir.filePath(QStringLiteral("NUV_Ini"));
    if (existing) {
        QVERIFY(!Logbook(logPath())
                     .record(entry(QStringLiteral("north"), LogOperation::Read, LogOutcome::Ok,
                                   "2026-03-01T00:00:00", setOf(1)))
                     .failed());
        // Mode 0644: a writer running as another user can read the file. In WAL mode SQLite also
        // needs its -wal and -shm files beside the database, so a closed folder matters even to
        // someone who may open the file.
        QVERIFY(QFile::setPermissions(logPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadOther |
                                                     QFileDevice::ReadGroup));
        // 0555 lets anyone enter and list the folder but create, rename or delete nothing in it.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    // The writer gives up root, so the folder stops it as it stops anyone else.
    QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), existing ? 0755 : 0555), 0);

    QProcess writer;
    writer.start(QStringLiteral(LOGBOOK_WRITER),
                 {logPath(), QStringLiteral("north"), QStringLiteral("3"),
                  QStringLiteral("--unprivileged")});
    QVERIFY(writer.waitForFinished(60000));
    const QString said = QString::fromUtf8(writer.readAllStandardOutput());
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 1); // nothing recorded, and no crash
    // Three entries failed; the operator is told once.
    QCOMPARE(said.count(u'\n'), 1);
    QVERIFY2(
        said.startsWith(QStringLiteral("The logbook %1 could not be written: ").arg(logPath())),
        qPrintable(said));
    if (existing) {
        // Never set aside or emptied: the entry that was there still is.
        QCOMPARE(folderFiles(), QStringList{QStringLiteral("logbook.sqlite")});
        QCOMPARE(Logbook(logPath()).entries().records.size(), 1);
    } else {
        QVERIFY(!QFileInfo::exists(folder));
    }
}

void TestLogbook::aFullDiskFailsGracefully()
{
    const Logbook logbook(logPath());
    const LogEntry read = entry(QStringLiteral("north"), LogOperation::Read, LogOutcome::Ok,
                                "2026-03-01T00:00:00", setOf(1));
    QVERIFY(!logbook.record(read).failed());
    {
        const FileSizeLimit full(1000);
        const Logbook::Status status = logbook.record(read);
        QCOMPARE(status.kind, Logbook::Status::Kind::Failed);
        QVERIFY2(status.message.startsWith(
                     QStringLiteral("The logbook %1 could not be written: ").arg(logPath())),
                 qPrintable(status.message));
    }
    // Not taken for damage: the same file, and recording goes on once there is room. (The
    // spool beside it could not keep the entry either, on the same full disk.)
    QVERIFY(!logbook.record(read).failed());
    QCOMPARE(folderFiles().filter(QStringLiteral("damaged")), QStringList());
    QCOMPARE(logbook.entries().records.size(), 2);
    QCOMPARE(logbook.spool().waiting(), 0);
}

void TestLogbook::aDamagedLogbookIsSetAside_data()
{
    QTest::addColumn<QString>("damage");
    // A piece of the reason the message must give. The first two are from SQLite's own error
    // texts, "file is not a database" and "database disk image is malformed"; the third kind opens
    // without an SQLite error, so only its contents can tell that it belongs to someone else.
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << "text"
                                    << "file is not a database";
    QTest::newRow("damaged pages") << "pages"
                                   << "malformed";
    QTest::newRow("another program's database") << "foreign"
                                                << "database of another program";
}

void TestLogbook::aDamagedLogbookIsSetAside()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    if (damage == u"text") {
        QVERIFY(writeFile(logPath(), QByteArray("not a logbook\n").repeated(500)));
    } else if (damage == u"pages") {
        // A logbook of several pages whose table pages were overwritten; the header is whole.
        QList<LogEntry> many;
        // The fill wraps after 255, so entry 256 has the same set as entry 0; only the bulk
        // matters here. The size check below makes sure the entries really fill more than eight
        // pages of 4096 bytes, or there would be little to damage.
        for (int i = 0; i < 300; ++i)
            many << entry(QStringLiteral("north"), LogOperation::Read, LogOutcome::Ok,
                          "2026-03-01T00:00:00", setOf(std::uint8_t(i)));
        QVERIFY(!Logbook(logPath()).record(many).failed());
        // Declared in this branch so that it is closed, and its buffer written out, before the
        // damaged bytes are read back below.
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 8 * 4096);
        // Skipping the first 4096 bytes keeps the header, so the file still passes for a database
        // and the fault only shows when its other pages are read. That sets this case apart from
        // the plain text file.
        QVERIFY(file.seek(4096));
        QVERIFY(file.write(QByteArray(int(file.size()) - 4096, '\x5a')) > 0);
    } else {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("NUV_Ini"))));
        QVERIFY(execute(logPath(), {QStringLiteral("CREATE TABLE readings (t, x, y, z)"),
                                    QStringLiteral("INSERT INTO readings VALUES (1, 2, 3, 4)")}));
    }
    const QByteArray damaged = readFile(logPath());

    const Logbook logbook(logPath());
    const LogEntry read = entry(QStringLiteral("north"), LogOperation::Read, LogOutcome::Ok,
                                "2026-03-02T00:00:00", setOf(9));
    // SetAside is a kind of its own beside Done and Failed: the entry was recorded, but in a new
    // file, and the user has to hear of it. The later entries() reports plain Done, as the new
    // logbook has nothing wrong with it.
    const Logbook::Status status = logbook.record(read);
    QCOMPARE(status.kind, Logbook::Status::Kind::SetAside);

    // Kept whole under a name that says what it is; a new logbook holds the new entry.
    const QStringList files = folderFiles();
    const QStringList aside = files.filter(QStringLiteral("logbook.sqlite.damaged-"));
    // Guards the aside[0] below, which must not be read from an empty list, and prints the
    // folder's contents if the count is wrong.
    QVERIFY2(aside.size() == 1, qPrintable(files.join(u' ')));
    const QString asidePath = m_dir.filePath(QStringLiteral("NUV_Ini/") + aside[0]);
    QCOMPARE(readFile(asidePath), damaged);
    QVERIFY2(status.message.contains(logPath()) && status.message.contains(asidePath) &&
                 status.message.contains(reason),
             qPrintable(status.message));
    const Logbook::Entries listed = logbook.entries();
    QCOMPARE(listed.status.kind, Logbook::Status::Kind::Done);
    QCOMPARE(listed.records.size(), 1);
    QCOMPARE(listed.records[0].entry.set, read.set);
}

void TestLogbook::aNewerLogbookIsLeftAlone()
{
    const Logbook logbook(logPath());
    QVERIFY(!logbook
                 .record(entry(QStringLiteral("north"), LogOperation::Read, LogOutcome::Ok,
                               "2026-03-01T00:00:00", setOf(1)))
                 .failed());
    QVERIFY(execute(logPath(), {QStringLiteral("PRAGMA user_version = 99")}));
    const QByteArray before = readFile(logPath());

    const Logbook::Status recorded = logbook.record(
        entry(QStringLiteral("north"), LogOperation::Read, LogOutcome::Ok, "2026-03-02T00:00:00"));
    const Logbook::Entries listed = logbook.entries();
    // The entry waits on this PC for a version that can write it.
    QCOMPARE(recorded.kind, Logbook::Status::Kind::Kept);
    QCOMPARE(listed.status.kind, Logbook::Status::Kind::Failed);
    for (const Logbook::Status& status : {recorded, listed.status})
        QVERIFY2(status.message.contains(QStringLiteral("newer version of NUV_Ini (schema 99")),
                 qPrintable(status.message));
    QCOMPARE(readFile(logPath()), before);
    QCOMPARE(folderFiles(), (QStringList{QStringLiteral("logbook.sqlite"),
                                         QStringLiteral("logbook.sqlite.spool")}));
    QCOMPARE(logbook.spool().waiting(), 1);
}

void TestLogbook::failuresAreSaidOnce()
{
    QCOMPARE(&SaidOnce::process(), &SaidOnce::process());
    // An object of its own, so what is reported here does not use up the one message of the
    // instance shared by the process.
    SaidOnce once;
    using Kind = Logbook::Status::Kind;
    QCOMPARE(once.text({Kind::Done, {}}), QString());
    QCOMPARE(once.text({Kind::Failed, "full"}), QStringLiteral("full"));
    QCOMPARE(once.text({Kind::Failed, "still full"}), QString());
    // Each damaged logbook set aside is a file of its own to look at.
    QCOMPARE(once.text({Kind::SetAside, "kept as A"}), QStringLiteral("kept as A"));
    QCOMPARE(once.text({Kind::SetAside, "kept as B"}), QStringLiteral("kept as B"));
    // A logbook set aside in between does not make failures news again: after the first one, later
    // failures give an empty text whatever their message.
    QCOMPARE(once.text({Kind::Failed, "full again"}), QString());
}

void TestLogbook::referenceForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reference");
    QTest::addColumn<QString>("parsed"); // as text() writes it, or the problem

    QTest::newRow("latest") << "north@latest" << true << "north@latest";
    QTest::newRow("written") << "north@written" << true << "north@written";
    QTest::newRow("-0 is the latest") << "north@-0" << true << "north@latest";
    QTest::newRow("-N") << "north@-12" << true << "north@-12";
    QTest::newRow("date") << "n.o_r-th2@2026-03-01" << true << "n.o_r-th2@2026-03-01";
    // Any letters, as the station book takes them, in the book's one Unicode form.
    QTest::newRow("letters") << QStringLiteral("S\u0075\u0308d@latest") << true
                             << QStringLiteral("S\u00fcd@latest");
    QTest::newRow("impossible date") << "north@2026-02-30" << true
                                     << "north@2026-02-30: 2026-02-30 is not a day of the calendar";
    QTest::newRow("too far back") << "north@-99999999999" << true
                                  << "north@-99999999999: no logbook goes back that far";
    // Everything else is a file.
    for (const char* file :
         {"north.NUI", "north@yesterday", "north@", "@latest", "north@-", "./north@latest",
          "/srv/north@latest", "backup/north@latest", "north@latest.NUI", "north@Latest",
          "nor th@latest", "a@b@latest", "north@2026-3-1"})
        QTest::newRow(file) << file << false
                            << QStringLiteral("'%1' is not a set of the logbook: write "
                                              "NAME@latest, NAME@written, NAME@-N or "
                                              "NAME@YYYY-MM-DD")
                                   .arg(QString::fromLatin1(file));
}

void TestLogbook::referenceForms()
{
    QFETCH(QString, text);
    QFETCH(bool, reference);
    QFETCH(QString, parsed);
    // A file that happens to have the name changes nothing: the form decides.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // A text with a slash would need folders made first, so those rows go without a file. The 51
    // bytes are the size of a parameter set, which makes the file a plausible rival to the
    // reference.
    if (!text.contains(u'/'))
        QVERIFY(writeFile(text, QByteArray(51, '\0')));
    const bool isReference = SetReference::isReference(text);
    QString problem;
    const std::optional<SetReference> parsedReference = SetReference::parse(text, problem);
    // The current folder belongs to the whole process, so it is restored before the comparisons,
    // and the two results are kept in variables until then.
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(isReference, reference);
    QCOMPARE(parsedReference ? parsedReference->text() : problem, parsed);
}

// Thirteen entries recorded in one call, with times that never go backwards. north has three
// station sets, at 27 February (1), 28 February (2) and 2 March (b2), mixed with entries that must
// not count as sets. The expected values in the tests that use it depend on these times and fills,
// so a changed line here has to be followed there.
void TestLogbook::recordHistory(const Logbook& logbook)
{
    // The first byte stays 2, the same as in the set written before, so the two are told apart by
    // their times and not by the fill column.
    ParameterSet b2 = setOf(2);
    b2[20] = 0x77; // k0 changed at the station
    using namespace LogOperation;
    namespace Outcome = LogOutcome;
    const QString north = QStringLiteral("north");
    const QString south = QStringLiteral("south");
    const QString east = QStringLiteral("east");
    QList<LogEntry> history = {
        entry(north, Read, Outcome::Ok, "2026-02-27T10:00:00", setOf(1)),
        entry(north, Clock, Outcome::Ok, "2026-02-28T09:00:00"),
        entry(north, Write, Outcome::Ok, "2026-02-28T12:00:00", setOf(2)),
        entry(south, Read, Outcome::Ok, "2026-02-28T13:00:00", setOf(20)),
        entry(north, Write, Outcome::WriteError, "2026-03-01T00:00:00"),
        entry(north, FileSave, Outcome::Ok, "2026-03-01T08:00:00", setOf(3)), // not a station's
        entry(north, Read, Outcome::NoAnswer, "2026-03-01T09:00:00"),
        entry(north, Read, Outcome::Ok, "2026-03-02T07:00:00", b2),
        entry(QString(), Read, Outcome::Ok, "2026-03-02T08:00:00", setOf(4)), // not in the book
        // One millisecond, two entries: the order they were recorded in counts.
        entry(east, Read, Outcome::Ok, "2026-03-02T09:00:00", setOf(5)),
        entry(east, Write, Outcome::Ok, "2026-03-02T09:00:00", setOf(6)),
        entry(QStringLiteral("west"), Write, Outcome::Ok, "2026-03-02T10:00:00", setOf(7)),
        entry(QStringLiteral("west"), Write, Outcome::StoppedNothingSent, "2026-03-02T11:00:00"),
    };
    // Index 8 is the read without a station. Only its port says where it came from, so the index
    // has to follow if an entry is put in ahead of it.
    history[8].port = QStringLiteral("/dev/pts/7");
    QVERIFY(!logbook.record(history).failed());
}

void TestLogbook::referencesResolveToTheRightSets_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("time"); // the entry found, or empty for a problem
    QTest::addColumn<int>("fill");     // the first byte of its set
    QTest::addColumn<QString>("problem");

    const QString b2 = QStringLiteral("2026-03-02T07:00:00");
    const QString written = QStringLiteral("2026-02-28T12:00:00");
    const QString firstRead = QStringLiteral("2026-02-27T10:00:00");
    QTest::newRow("latest") << "north@latest" << b2 << 2 << "";
    QTest::newRow("written: the last successful write") << "north@written" << written << 2 << "";
    QTest::newRow("written, never written")
        << "south@written"
        << "" << 0 << "south@written: the logbook holds no successful write to south";
    QTest::newRow("-1: a failed write, a clock and a file are no sets")
        << "north@-1" << written << 2 << "";
    QTest::newRow("-2") << "north@-2" << firstRead << 1 << "";
    QTest::newRow("-3") << "north@-3"
                        << "" << 0
                        << "north@-3: the logbook does not go back that far; the oldest set of "
                           "north is north@-2";
    QTest::newRow("a day after the latest") << "north@2026-03-03" << b2 << 2 << "";
    // The day begins at midnight UTC, not at the local midnight (this test runs 10 h behind).
    QTest::newRow("the latest's day: the set before") << "north@2026-03-02" << written << 2 << "";
    QTest::newRow("the day before") << "north@2026-02-28" << firstRead << 1 << "";
    QTest::newRow("before the first set") << "north@2026-02-27"
                                          << "" << 0
                                          << "north@2026-02-27: the logbook holds no set of north "
                                             "from before 2026-02-27";
    QTest::newRow("one set only") << "south@-1"
                                  << "" << 0
                                  << "south@-1: the logbook holds only one set of south, "
                                     "south@latest";
    QTest::newRow("no such station")
        << "nowhere@latest"
        << "" << 0 << "nowhere@latest: the logbook holds no set of nowhere";
    QTest::newRow("a port is no station")
        << "ttyUSB0@latest"
        << "" << 0 << "ttyUSB0@latest: the logbook holds no set of ttyUSB0";
    const QString sameMs = QStringLiteral("2026-03-02T09:00:00");
    QTest::newRow("same millisecond, latest") << "east@latest" << sameMs << 6 << "";
    QTest::newRow("same millisecond, -1") << "east@-1" << sameMs << 5 << "";
    QTest::newRow("bad syntax") << "north@2026-02-29"
                                << "" << 0
                                << "north@2026-02-29: 2026-02-29 is not a day of the calendar";
}

void TestLogbook::referencesResolveToTheRightSets()
{
    QFETCH(QString, reference);
    QFETCH(QString, time);
    QFETCH(int, fill);
    QFETCH(QString, problem);
    const Logbook logbook(logPath());
    recordHistory(logbook);

    const Logbook::Lookup found = logbook.resolve(reference);
    // A reference that finds nothing is not a failure of the logbook: the status is Done in each
    // row, and the reason is in problem.
    QCOMPARE(found.status.kind, Logbook::Status::Kind::Done);
    QCOMPARE(found.problem, problem);
    QCOMPARE(found.entry.has_value(), !time.isEmpty());
    if (found.entry) {
        QVERIFY(found.entry->isStationSet());
        QCOMPARE(found.entry->timeMs, at(qPrintable(time)));
        QCOMPARE(found.entry->set->at(0), std::uint8_t(fill));
    }
}

void TestLogbook::lastWriteAndTheSetBeforeIt()
{
    const Logbook logbook(logPath());
    recordHistory(logbook);

    // north: written (2), then a write that failed (it may have changed the station).
    const Logbook::Lookup written = logbook.lastWritten(QStringLiteral("north"));
    QVERIFY(written.entry);
    QCOMPARE(written.entry->timeMs, at("2026-02-28T12:00:00"));
    // The write in question is the failed one of 1 March, and the set before it is that of 28
    // February. The read of 2 March is newer than the write and must not be offered, since it
    // shows the station as it was afterwards.
    const Logbook::Lookup before = logbook.beforeLastWrite(QStringLiteral("north"));
    QVERIFY(before.entry && before.write);
    QCOMPARE(before.write->outcome, QString(LogOutcome::WriteError));
    QCOMPARE(before.entry->set, setOf(2));

    // west: a write stopped before anything was sent changed nothing.
    const Logbook::Lookup west = logbook.beforeLastWrite(QStringLiteral("west"));
    QVERIFY(west.write && !west.entry);
    QCOMPARE(west.write->set, setOf(7));
    QCOMPARE(west.problem, QStringLiteral("The logbook holds no set of west from before its "
                                          "write of 2026-03-02 10:00:00 UTC."));
    // east: the write and the read of one millisecond, in their order.
    const Logbook::Lookup east = logbook.beforeLastWrite(QStringLiteral("east"));
    QVERIFY(east.entry && east.write);
    QCOMPARE(east.entry->set, setOf(5));

    // south was only read.
    QCOMPARE(logbook.lastWritten(QStringLiteral("south")).problem,
             QStringLiteral("The logbook holds no successful write to south."));
    QCOMPARE(logbook.beforeLastWrite(QStringLiteral("south")).problem,
             QStringLiteral("The logbook holds no write to south."));
}

void TestLogbook::entriesListTheFieldsThatChanged()
{
    const Logbook logbook(logPath());
    const ParameterSet a = setOf(0);
    ParameterSet b = a;
    b[20] = 1; // k0
    b[14] = 9; // offset_x, its last byte
    b[11] = 9; // and its first
    ParameterSet c = b;
    c[3] = 1;  // a reserved position
    c[7] = 1;  // display_light
    c[50] = 5; // another reserved one
    QCOMPARE(changedFields(a, b), (QStringList{"offset_x", "k0"}));

    using namespace LogOperation;
    namespace Outcome = LogOutcome;
    const QString north = QStringLiteral("north");
    const QString south = QStringLiteral("south");
    QList<LogEntry> history = {
        entry(north, Read, Outcome::Ok, "2026-03-01T01:00:00", a),
        entry(south, Read, Outcome::Ok, "2026-03-01T02:00:00", c),
        entry(north, Write, Outcome::Ok, "2026-03-01T03:00:00", b),
        entry(north, Clock, Outcome::Ok, "2026-03-01T04:00:00"),
        entry(north, FileSave, Outcome::Ok, "2026-03-01T05:00:00", c),
        entry(north, Write, Outcome::Stopped, "2026-03-01T06:00:00"),
        entry(north, Read, Outcome::Ok, "2026-03-02T01:00:00", b),
        entry(south, Read, Outcome::Ok, "2026-03-02T02:00:00", a),
        entry(QString(), Read, Outcome::Ok, "2026-03-02T03:00:00", a),
        entry(north, Read, Outcome::Ok, "2026-03-02T04:00:00", c),
        entry(QString(), Read, Outcome::Ok, "2026-03-02T05:00:00", b),
    };
    for (int i = 0; i < history.size(); ++i)
        history[i].message = QString::number(i);
    history[8].port = history[10].port = QStringLiteral("/dev/pts/7");
    QVERIFY(!logbook.record(history).failed());

    const auto changes = [](const QList<Logbook::Record>& records) {
        QStringList list;
        for (const Logbook::Record& record : records)
            list << (record.changed ? record.changed->join(u',') : QStringLiteral("-"));
        return list;
    };
    // In the order of their positions.
    const QString cFromA = QStringLiteral("reserved 3,display_light,offset_x,k0,reserved 50");
    const QString cFromB = QStringLiteral("reserved 3,display_light,reserved 50");

    Logbook::Entries all = logbook.entries();
    QCOMPARE(messagesOf(all.records),
             (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    QCOMPARE(changes(all.records), (QStringList{"-", "-", "offset_x,k0", "-", "-", "-", "", cFromA,
                                                "-", cFromB, "offset_x,k0"}));

    Logbook::Filter northOnly;
    northOnly.stations = {north};
    const Logbook::Entries listed = logbook.entries(northOnly);
    QCOMPARE(messagesOf(listed.records), (QStringList{"0", "2", "3", "4", "5", "6", "9"}));
    QCOMPARE(changes(listed.records), (QStringList{"-", "offset_x,k0", "-", "-", "-", "", cFromB}));

    // From a day on: each station's first listed set is compared with the one before that day.
    Logbook::Filter since;
    since.sinceMs = at("2026-03-02T00:00:00");
    since.stations = {north, south, QStringLiteral("/dev/pts/7")};
    const Logbook::Entries recent = logbook.entries(since);
    QCOMPARE(messagesOf(recent.records), (QStringList{"6", "7", "8", "9", "10"}));
    QCOMPARE(changes(recent.records), (QStringList{"", cFromA, "-", cFromB, "offset_x,k0"}));
}

void TestLogbook::damagedEntriesAreNeverUsed_data()
{
    QTest::addColumn<QString>("damage"); // SQL that damages the entry of id 2, as the disk might
    QTest::addColumn<QString>("reason");
    QTest::newRow("bytes stored as text")
        << "UPDATE entry SET bytes = CAST(bytes AS TEXT) WHERE id = 2"
        << "its bytes are stored as text, not as bytes";
    QTest::newRow("50 bytes") << "UPDATE entry SET bytes = substr(bytes, 1, 50) WHERE id = 2"
                              << "it holds 50 bytes, not 51";
    QTest::newRow("52 bytes")
        << "UPDATE entry SET bytes = CAST(bytes || x'00' AS BLOB) WHERE id = 2"
        << "it holds 52 bytes, not 51";
    // setOf(2): one bit of byte 30 flipped.
    QTest::newRow("one flipped bit")
        << "UPDATE entry SET bytes = CAST(substr(bytes, 1, 30) || x'03' || substr(bytes, 32) AS "
           "BLOB) WHERE id = 2"
        << "its checksum does not match what it holds";
    QTest::newRow("no bytes") << "UPDATE entry SET bytes = NULL WHERE id = 2"
                              << "its bytes are missing";
    QTest::newRow("another port")
        << "UPDATE entry SET port = (SELECT port FROM entry WHERE id = 3) WHERE id = 2"
        << "its checksum does not match what it holds";
    QTest::newRow("no checksum") << "UPDATE entry SET checksum = NULL WHERE id = 2"
                                 << "it has no checksum";
}

void TestLogbook::damagedEntriesAreNeverUsed()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const Logbook logbook(logPath());
    QVERIFY(!logbook
                 .record(QList<LogEntry>{
                     entry("north", LogOperation::Read, LogOutcome::Ok, "2026-03-01T08:00:00",
                           setOf(1)),
                     entry("north", LogOperation::Write, LogOutcome::Ok, "2026-03-02T08:00:00",
                           setOf(2)),
                     entry("south", LogOperation::Read, LogOutcome::Ok, "2026-03-02T09:00:00",
                           setOf(3)),
                 })
                 .failed());
    // Damage that SQLite's own constraints would have kept out.
    QVERIFY(execute(logPath(), {"PRAGMA ignore_check_constraints = ON", damage}));

    // Shown, and said why; no change is made of it.
    const Logbook::Entries listed = logbook.entries();
    QCOMPARE(listed.records.size(), 3);
    const Logbook::Record& damaged = listed.records[1];
    QCOMPARE(damaged.entry.damage, reason);
    QVERIFY(!damaged.entry.set);
    QVERIFY(!damaged.entry.isStationSet());
    QVERIFY(listed.records[0].entry.damage.isEmpty() && listed.records[2].entry.damage.isEmpty());

    // Never taken, and never replaced by another entry: every way to it says which and why.
    const QString said = QStringLiteral("entry 2 of the logbook (write of north, "
                                        "2026-03-02T08:00:00.000Z) is damaged: %1. It is never "
                                        "used or sent.")
                             .arg(reason);
    const Logbook::Lookup lookups[] = {
        logbook.resolve(QStringLiteral("north@latest")),
        logbook.resolve(QStringLiteral("north@written")),
        logbook.resolve(QStringLiteral("north@2026-03-03")),
        logbook.lastWritten(QStringLiteral("north")),
        logbook.beforeLastWrite(QStringLiteral("north")),
    };
    for (const Logbook::Lookup& lookup : lookups) {
        QVERIFY(!lookup.entry);
        QVERIFY(lookup.damaged);
        QCOMPARE(lookup.damaged->id, 2);
        QVERIFY2(lookup.problem.contains(said), qPrintable(lookup.problem));
    }
    QCOMPARE(lookups[0].problem.left(14), QStringLiteral("north@latest: "));
    // The sound entries around it are still there to take.
    const Logbook::Lookup before = logbook.resolve(QStringLiteral("north@-1"));
    QVERIFY(before.entry);
    QCOMPARE(before.entry->set, setOf(1));
    QVERIFY(logbook.resolve(QStringLiteral("south@latest")).entry);
}

void TestLogbook::anOlderLogbookGetsChecksumsFromWhatItHolds()
{
    // A logbook as the first version made it: one sound entry, one whose bytes became text.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("NUV_Ini"))));
    const QString entryColumns =
        "id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, host INTEGER NOT NULL, user INTEGER "
        "NOT NULL, front_end INTEGER NOT NULL, operation INTEGER NOT NULL, station INTEGER NOT "
        "NULL, port INTEGER NOT NULL, file INTEGER NOT NULL, outcome INTEGER NOT NULL, message "
        "INTEGER NOT NULL, bytes BLOB CHECK (bytes IS NULL OR length(bytes) = 51)";
    const QString names = "(SELECT id FROM name WHERE text = '%1')";
    const auto row = [&](qint64 time, const char* operation, const QString& bytes) {
        return QStringLiteral("INSERT INTO entry (time_ms, host, user, front_end, operation, "
                              "station, port, file, outcome, message, bytes) VALUES (%1, %2, %3, "
                              "%4, %5, %6, %7, %8, %9, %8, %10)")
            .arg(time)
            .arg(names.arg("pc"), names.arg("op"), names.arg("nuvctl"), names.arg(operation),
                 names.arg("north"), names.arg("/dev/pts/7"), names.arg(""), names.arg("ok"))
            .arg(bytes);
    };
    QVERIFY(execute(
        logPath(),
        {"CREATE TABLE name (id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE)",
         "CREATE TABLE entry (" + entryColumns + ")", "CREATE INDEX entry_time ON entry (time_ms)",
         "CREATE INDEX entry_station_time ON entry (station, time_ms)",
         "CREATE INDEX entry_port_time ON entry (port, time_ms)",
         "CREATE VIEW entry_text AS SELECT e.id AS id FROM entry AS e",
         "INSERT INTO name (text) VALUES ('pc'), ('op'), ('nuvctl'), ('read'), ('write'), "
         "('north'), ('/dev/pts/7'), (''), ('ok')",
         row(at("2026-03-01T08:00:00"), "read", "x'" + QByteArray(51, '\x11').toHex() + "'"),
         row(at("2026-03-02T08:00:00"), "write",
             "CAST(x'" + QByteArray(51, '\x41').toHex() + "' AS TEXT)"),
         "PRAGMA user_version = 1"}));

    const Logbook logbook(logPath());
    const Logbook::Entries listed = logbook.entries();
    QCOMPARE(listed.status.kind, Logbook::Status::Kind::Done);
    QCOMPARE(listed.records.size(), 2);
    QCOMPARE(listed.records[0].entry.set, setOf(0x11));
    QVERIFY(listed.records[0].entry.damage.isEmpty());
    QCOMPARE(listed.records[0].entry.uuid.size(), 36);
    QCOMPARE(listed.records[1].entry.damage,
             QStringLiteral("its bytes are stored as text, not as bytes"));
    QCOMPARE(queryOne(logPath(), "PRAGMA user_version").toInt(),
             LogbookConnection::currentVersion());
    QCOMPARE(queryOne(logPath(), "SELECT count(*) FROM entry WHERE checksum IS NULL OR uuid IS "
                                 "NULL"),
             QStringLiteral("0"));
    QVERIFY(logbook.resolve(QStringLiteral("north@written")).damaged);
    QCOMPARE(logbook.resolve(QStringLiteral("north@-1")).entry->set, setOf(0x11));
}

void TestLogbook::theOrderOfRecordingNotTheClock()
{
    const Logbook logbook(logPath());
    // The PC's clock was a day ahead for the first write, then set right.
    const QList<LogEntry> writes = {
        entry("north", LogOperation::Write, LogOutcome::Ok, "2026-03-03T08:00:00", setOf(1)),
        entry("north", LogOperation::Write, LogOutcome::Ok, "2026-03-02T08:05:00", setOf(2)),
        entry("north", LogOperation::Read, LogOutcome::Ok, "2026-03-02T08:06:00", setOf(3)),
    };
    for (const LogEntry& e : writes)
        QVERIFY(!logbook.record(e).failed());
    QCOMPARE(logbook.resolve(QStringLiteral("north@latest")).entry->set, setOf(3));
    QCOMPARE(logbook.resolve(QStringLiteral("north@-1")).entry->set, setOf(2));
    QCOMPARE(logbook.lastWritten(QStringLiteral("north")).entry->set, setOf(2));
    QCOMPARE(logbook.beforeLastWrite(QStringLiteral("north")).entry->set, setOf(1));
    const Logbook::Entries listed = logbook.entries();
    QCOMPARE(listed.records.size(), 3);
    // Shown with the PC's times, the one that went back marked.
    QCOMPARE(listed.records[1].entry.timeMs, at("2026-03-02T08:05:00"));
    QCOMPARE(listed.records[0].clockWentBack, false);
    QCOMPARE(listed.records[1].clockWentBack, true);
    QCOMPARE(listed.records[2].clockWentBack, false);
    QCOMPARE(listed.records[1].changed, changedFields(setOf(1), setOf(2)));
}

void TestLogbook::anEntryIsRecordedOnceByItsUuid()
{
    const Logbook logbook(logPath());
    LogEntry e =
        entry("north", LogOperation::Write, LogOutcome::Ok, "2026-03-03T08:00:00", setOf(1));
    e.uuid = LogEntry::newUuid();
    QVERIFY(!logbook.record(e).failed());
    // Sent again, as a kept entry is after the logbook took it and the answer was lost.
    QVERIFY(!logbook.record(QList<LogEntry>{e, e}).failed());
    QCOMPARE(logbook.entries().records.size(), 1);
    QCOMPARE(logbook.entries().records[0].entry.uuid, e.uuid);
}

void TestLogbook::entriesItCannotTakeNowAreKeptAndRecordedOnce()
{
    const Logbook logbook(logPath());
    QVERIFY(!logbook
                 .record(entry("north", LogOperation::Read, LogOutcome::Ok, "2026-03-01T08:00:00",
                               setOf(1)))
                 .failed());
    QList<LogEntry> made;
    for (int i = 2; i <= 4; ++i)
        made << entry("north", LogOperation::Write, LogOutcome::Ok, "2026-03-01T09:00:00",
                      setOf(std::uint8_t(i)));
    {
        // Another program holds the logbook past the busy time-out.
        QSqlDatabase holder =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(logPath());
        QVERIFY(holder.open());
        QSqlQuery hold(holder);
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        for (int i = 0; i < 2; ++i) {
            const Logbook::Status status = logbook.record(made[i]);
            QCOMPARE(status.kind, Logbook::Status::Kind::Kept);
            QVERIFY2(status.message.contains(QStringLiteral("database is locked")) &&
                         status.message.contains(logbook.spool().path()),
                     qPrintable(status.message));
        }
        QCOMPARE(logbook.spool().waiting(), 2);
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        hold.finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));

    // The next entry finds the logbook free: what was kept goes first, in its order.
    QCOMPARE(logbook.record(made[2]).kind, Logbook::Status::Kind::Done);
    QCOMPARE(logbook.spool().waiting(), 0);
    Logbook::Entries listed = logbook.entries();
    QCOMPARE(listed.records.size(), 4);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(listed.records[i].entry.set, setOf(std::uint8_t(i + 1)));
    QCOMPARE(logbook.resolve(QStringLiteral("north@written")).entry->set, setOf(4));

    // A replay cut off after the logbook took a batch but before the spool forgot it sends
    // the batch again: it is recorded once.
    LogEntry again = listed.records[1].entry;
    again.id = 0;
    QVERIFY(logbook.spool().keep({again}));
    QCOMPARE(logbook.recordKept().kind, Logbook::Status::Kind::Done);
    QCOMPARE(logbook.entries().records.size(), 4);
    QCOMPARE(logbook.spool().waiting(), 0);
}

void TestLogbook::aSpoolKeepsEachLogbooksOwn()
{
    const QString spoolPath = m_dir.filePath(QStringLiteral("NUV_Ini/shared.spool"));
    const LogbookSpool first(spoolPath, QStringLiteral("first"));
    const LogbookSpool second(spoolPath, QStringLiteral("second"));
    QCOMPARE(first.waiting(), 0); // no spool yet
    QVERIFY(!QFileInfo::exists(spoolPath));
    QList<LogEntry> entries;
    for (int i = 0; i < 5; ++i)
        entries << entry("north", LogOperation::Read, LogOutcome::Ok, "2026-03-01T08:00:00",
                         setOf(std::uint8_t(i)));
    QVERIFY(first.keep(entries.mid(0, 3)));
    QVERIFY(second.keep(entries.mid(3)));
    QCOMPARE(first.waiting(), 3);
    QCOMPARE(second.waiting(), 2);

    // Batches in order; one refused ends the replay and keeps it and the rest.
    QList<QList<LogEntry>> batches;
    LogbookSpool::Replay replay = first.replay(
        [&](const QList<LogEntry>& batch) {
            batches << batch;
            return batches.size() < 2;
        },
        2);
    QVERIFY(replay.stopped);
    QCOMPARE(replay.sent, 2);
    QCOMPARE(replay.left, 1);
    QCOMPARE(batches.size(), 2);
    QCOMPARE(batches[0].size(), 2);
    QCOMPARE(batches[0][0].set, setOf(0));
    QCOMPARE(batches[0][1].set, setOf(1));
    QCOMPARE(batches[1][0].set, setOf(2));
    QVERIFY(!batches[0][0].uuid.isEmpty());

    batches.clear();
    replay = first.replay([&](const QList<LogEntry>& batch) {
        batches << batch;
        return true;
    });
    QCOMPARE(replay.sent, 1);
    QCOMPARE(replay.left, 0);
    QVERIFY(!replay.stopped);
    // Each entry whole, as it was kept.
    LogEntry expected = entries[2];
    expected.uuid = batches[0][0].uuid;
    QCOMPARE(batches[0][0], expected);
    QCOMPARE(second.waiting(), 2);
}

void TestLogbook::aDamagedLogbookIsSaidAndLeftAloneByReads()
{
    // Table pages overwritten, the header whole: SQLite opens it and fails on the first read.
    QList<LogEntry> many;
    for (int i = 0; i < 300; ++i)
        many << entry(QStringLiteral("north"), LogOperation::Read, LogOutcome::Ok,
                      "2026-03-01T00:00:00", setOf(std::uint8_t(i)));
    QVERIFY(!Logbook(logPath()).record(many).failed());
    {
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(4096));
        QVERIFY(file.write(QByteArray(int(file.size()) - 4096, '\x5a')) > 0);
    }
    const QByteArray damaged = readFile(logPath());
    const Logbook logbook(logPath());
    const Logbook::Lookup lookup = logbook.resolve(QStringLiteral("north@latest"));
    const Logbook::Entries listed = logbook.entries();
    for (const Logbook::Status& status : {lookup.status, listed.status}) {
        QCOMPARE(status.kind, Logbook::Status::Kind::Failed);
        // SQLite's reason, that nothing was moved, and what to do.
        QVERIFY2(status.message.startsWith("The logbook " + logPath() + " is damaged (") &&
                     status.message.contains("malformed") &&
                     status.message.contains("It was left as it is") &&
                     status.message.contains("sqlite3 " + logPath() + " .recover"),
                 qPrintable(status.message));
    }
    QCOMPARE(lookup.problem, lookup.status.message);
    QCOMPARE(readFile(logPath()), damaged);
    QCOMPARE(folderFiles().filter(QStringLiteral("damaged")), QStringList());
}

void TestLogbook::aFullDiskIsSaidSo()
{
    // SQLite's SQLITE_FULL, as the driver hands it over.
    const QSqlError full(QStringLiteral("Unable to execute statement"),
                         QStringLiteral("database or disk is full"), QSqlError::StatementError,
                         QStringLiteral("13"));
    QCOMPARE(LogbookConnection::reason(full, logPath()),
             QStringLiteral("the disk is full (database or disk is full)"));
    const QSqlError locked(QStringLiteral("Unable to fetch row"),
                           QStringLiteral("database is locked"), QSqlError::StatementError,
                           QStringLiteral("5"));
    QCOMPARE(LogbookConnection::reason(locked, logPath()), QStringLiteral("database is locked"));
}

// Provides main() with a QCoreApplication, so the tests need no display. The include after it
// brings in the code moc generates, which has to be compiled here because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestLogbook)
#include "tst_logbook.moc"
