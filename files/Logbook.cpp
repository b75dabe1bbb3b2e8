#include "Logbook.h"

#include "ChangedFields.h"
#include "EntryChecksum.h"
#include "LogbookConnection.h"
#include "LogbookSession.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

using Status = Logbook::Status;

// The entry's columns; the texts are ids of names, two to a column (the first in the high 32
// bits): listing a long logbook spends much of its time handing over columns one by one.
const QString Columns = QStringLiteral(
    "e.id, e.time_ms, (e.host << 32) | e.\"user\", (e.front_end << 32) | e.operation, "
    "(e.station << 32) | e.port, (e.file << 32) | e.outcome, e.message, e.bytes, e.uuid, "
    "e.checksum, e.said, (coalesce(e.program_version, 0) << 32) | coalesce(e.port_identity, 0)");

// Takes the first id of a pair made in Columns: of (3 << 32) | 7, high() gives 3 and low() gives
// 7. This holds as long as ids stay below 2^31.
qint64 high(qint64 pair)
{
    return pair >> 32;
}

qint64 low(qint64 pair)
{
    return pair & 0xffffffff;
}
// The id of the name a bound value gives.
const QString NameId = QStringLiteral("(SELECT id FROM name WHERE text = ?)");

// The texts go into the SQL as they are, so pass just fixed words without quotes, such as the keys
// of LogOperation. Names that come from the operator are bound through NameId instead.
QString namesIn(const QStringList& texts)
{
    QStringList quoted;
    for (const QString& text : texts)
        quoted << QStringLiteral("'%1'").arg(text);
    return QStringLiteral("(SELECT id FROM name WHERE text IN (%1))").arg(quoted.join(u", "));
}

// The entries that tell what a station held (LogEntry::isStationSet), damaged ones among
// them: a reference that names a damaged entry says so rather than quietly taking another.
const QString IsStationSet =
    QStringLiteral("e.operation IN %1 AND e.outcome IN %2")
        .arg(namesIn({LogOperation::Read, LogOperation::Write}), namesIn({LogOutcome::Ok}));
// Whether IsStationSet selects the entry: a station's set, sound or damaged.
bool holdsSet(const LogEntry& entry)
{
    return entry.outcome == LogOutcome::Ok &&
           (entry.operation == LogOperation::Read || entry.operation == LogOperation::Write);
}

// The order of recording, not the PC's clock, which may have gone back in between.
const QString Newest = QStringLiteral(" ORDER BY e.id DESC");

// Looked up once per process, as record() may ask for every entry of a batch.
QString thisHost()
{
    static const QString host = QSysInfo::machineHostName();
    return host;
}

// Takes the account name of the effective user id, then the variable USER, and last the bare
// number, so the result is not empty even without an account entry.
QString thisUser()
{
    static const QString user = [] {
        passwd entry = {};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        // getpwuid_r returns 0 with a null result when there is no such account, so both are
        // checked.
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_name)
            return QString::fromLocal8Bit(found->pw_name);
        const QString name = qEnvironmentVariable("USER");
        return name.isEmpty() ? QString::number(::geteuid()) : name;
    }();
    return user;
}

// A text for a NOT NULL column: Qt binds a null text as NULL.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

// The texts of name ids, each read once per call.
class Names
{
public:
    explicit Names(const QSqlDatabase& database) : m_query(database)
    {
        if (!m_query.prepare(QStringLiteral("SELECT text FROM name WHERE id = ?")))
            m_error = m_query.lastError();
    }

    // Valid until the next call.
    const QString& text(qint64 id)
    {
        // Ids count up from 1, so most live in a plain table.
        if (id > 0 && id < DenseIds) {
            const auto index = std::size_t(id);
            // At least doubles the table, so ids that come in rising order do not resize it each
            // time: at size 4, id 4 makes it 8. A resize moves the strings, which is why a
            // returned reference lasts only until the next call.
            if (index >= m_dense.size())
                m_dense.resize(std::max(index + 1, m_dense.size() * 2));
            if (m_dense[index].isNull())
                m_dense[index] = read(id);
            return m_dense[index];
        }
        auto known = m_sparse.constFind(id);
        if (known == m_sparse.constEnd())
            known = m_sparse.insert(id, read(id));
        return *known;
    }
    QSqlError error() const { return m_error; }

private:
    // Bounds the plain table to about a million strings; larger ids, and those below 1, go to the
    // hash.
    static constexpr qint64 DenseIds = 1 << 20;

    // Never a null text, so the table above tells known from unknown.
    QString read(qint64 id)
    {
        m_query.bindValue(0, id);
        if (m_query.exec() && m_query.next()) {
            const QString text = m_query.value(0).toString();
            // Leaves no open cursor on the table between calls.
            m_query.finish();
            return text.isNull() ? QStringLiteral("") : text;
        }
        // An id without a row is no error and reads as an empty text. Of failing queries the first
        // error is kept, for the caller to check once its rows are read.
        if (m_query.lastError().isValid() && !m_error.isValid())
            m_error = m_query.lastError();
        return QStringLiteral("");
    }

    QSqlQuery m_query;
    std::vector<QString> m_dense;
    QHash<qint64, QString> m_sparse;
    QSqlError m_error;
};

// What an entry said as data: a JSON array of texts, its key first; NULL for an entry of words
// alone.
QVariant saidText(const std::optional<QStringList>& said)
{
    if (!said)
        return QVariant(QMetaType::fromType<QString>());
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(*said)).toJson(QJsonDocument::Compact));
}

std::optional<QStringList> saidOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    const QJsonArray array = QJsonDocument::fromJson(value.toString().toUtf8()).array();
    QStringList said;
    for (const QJsonValue& item : array)
        said << item.toString();
    return said;
}

// Row: a QSqlQuery or Rows.
template <typename Row> LogEntry entryAt(const Row& query, Names& names)
{
    LogEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.timeMs = query.value(1).toLongLong();
    const qint64 who = query.value(2).toLongLong();
    const qint64 what = query.value(3).toLongLong();
    const qint64 where = query.value(4).toLongLong();
    const qint64 end = query.value(5).toLongLong();
    entry.host = names.text(high(who));
    entry.user = names.text(low(who));
    entry.frontEnd = names.text(high(what));
    entry.operation = names.text(low(what));
    entry.station = names.text(high(where));
    entry.port = names.text(low(where));
    entry.file = names.text(high(end));
    entry.outcome = names.text(low(end));
    entry.message = names.text(query.value(6).toLongLong());
    entry.uuid = query.value(8).toString();
    const qint64 recorder = query.value(11).toLongLong();
    if (high(recorder) != 0)
        entry.version = names.text(high(recorder));
    if (low(recorder) != 0)
        entry.portIdentity = names.text(low(recorder));
    // Only a blob of exactly 51 bytes whose checksum matches is a set; anything else is said.
    const QVariant stored = query.value(7);
    if (!stored.isNull()) {
        const QByteArray bytes = stored.toByteArray();
        if (stored.typeId() != QMetaType::QByteArray)
            entry.damage = Logbook::tr("its bytes are stored as text, not as bytes");
        else if (bytes.size() != qsizetype(ParameterSetSize))
            entry.damage =
                Logbook::tr("it holds %1 bytes, not %2").arg(bytes.size()).arg(ParameterSetSize);
        else {
            entry.set.emplace();
            std::copy(bytes.begin(), bytes.end(), entry.set->begin());
        }
    } else if (entry.outcome == LogOutcome::Ok &&
               (entry.operation == LogOperation::Read || entry.operation == LogOperation::Write)) {
        entry.damage = Logbook::tr("its bytes are missing");
    }
    entry.said = saidOf(query.value(10));
    if (entry.damage.isEmpty()) {
        const QVariant checksum = query.value(9);
        if (checksum.isNull())
            entry.damage = Logbook::tr("it has no checksum");
        // PostgreSQL's driver gives a positive 64-bit number as unsigned.
        else if ((checksum.typeId() != QMetaType::LongLong &&
                  checksum.typeId() != QMetaType::ULongLong) ||
                 checksum.toLongLong() != EntryChecksum::of(entry))
            entry.damage = Logbook::tr("its checksum does not match what it holds");
    }
    if (!entry.damage.isEmpty())
        entry.set.reset();
    return entry;
}

// The rows of a long listing as they come. SQLite steps through its result; a server's
// driver can have one result of a connection coming in at a time, so there the rows come
// through a cursor in batches, each read whole, and other statements (the names, the set
// before) run between them. The first batch is small: the first line comes at once.
class Rows
{
public:
    Rows(LogbookConnection& connection, const QString& sql, const QVariantList& values)
        : m_query(connection.database()),
          m_server(connection.engine() == LogbookConnection::Engine::Postgres)
    {
        if (!m_server) {
            m_query.setForwardOnly(true);
            m_ok = m_query.prepare(sql);
            for (qsizetype i = 0; i < values.size(); ++i)
                m_query.bindValue(int(i), values[i]);
            m_ok = m_ok && m_query.exec();
            return;
        }
        // A cursor takes no parameters: the values go in as the driver writes literals.
        QString text;
        qsizetype next = 0;
        for (const QChar c : sql) {
            if (c == u'?' && next < values.size()) {
                QSqlField field(QString(), values[next].metaType());
                field.setValue(values[next++]);
                text += connection.database().driver()->formatValue(field);
            } else {
                text += c;
            }
        }
        m_ok = m_query.exec(QStringLiteral("BEGIN READ ONLY")) &&
               m_query.exec(QStringLiteral("DECLARE logbook_rows NO SCROLL CURSOR FOR ") + text);
        m_open = m_ok;
        m_ok = m_ok && fetch(100);
    }
    ~Rows()
    {
        if (m_open)
            m_query.exec(QStringLiteral("COMMIT"));
    }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool ok() const { return m_ok; }
    bool next()
    {
        if (!m_ok)
            return false;
        if (m_query.next())
            return true;
        if (!m_server || m_ended)
            return false;
        m_ok = fetch(5000);
        return m_ok && m_query.next();
    }
    QVariant value(int index) const { return m_query.value(index); }
    QSqlError lastError() const { return m_error.isValid() ? m_error : m_query.lastError(); }

private:
    bool fetch(int count)
    {
        if (!m_query.exec(QStringLiteral("FETCH FORWARD %1 FROM logbook_rows").arg(count))) {
            m_error = m_query.lastError();
            return false;
        }
        m_ended = m_query.size() >= 0 && m_query.size() < count;
        return true;
    }

    QSqlQuery m_query;
    bool m_server;
    bool m_ok = false;
    bool m_open = false;
    bool m_ended = false;
    QSqlError m_error;
};

// What a command says of a damaged entry it was asked for.
QString damagedText(const LogEntry& entry)
{
    return Logbook::tr("entry %1 of the logbook (%2 of %3, %4) is damaged: %5. It is never used "
                       "or sent. Name another set (nuvctl log %3 lists them), or read the "
                       "station again.")
        .arg(entry.id)
        .arg(entry.operation, entry.subject(), entry.timeText(), entry.damage);
}

QVariant bytesOf(const std::optional<ParameterSet>& set)
{
    // A missing set is bound as NULL, which the IS NOT NULL in the conditions relies on.
    if (!set)
        return QVariant(QMetaType::fromType<QByteArray>());
    return QByteArray(reinterpret_cast<const char*>(set->data()), qsizetype(set->size()));
}

// placeholders(3) gives "?, ?, ?", one mark for each value bound later.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u", ");
}

// Holds an advisory lock on a folder while it lives, so only one program at a time sets a
// damaged logbook aside. Without the lock (a file system that has none) it goes on alone.
class FolderLock
{
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // Waits until another holder is done. The lock goes with the descriptor, which the
        // destructor closes.
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

// Renames the damaged logbook at path, with its WAL and shared-memory files, so that SQLite
// still finds them together under the new name; then the next connection makes a new one.
// Nothing is deleted. Done (without a message) when another thread or program has set it
// aside already.
Status setAside(const QString& path, const QString& reason, const LogbookConnection::FileId& opened)
{
    // Puts this program's threads in order even where the folder lock cannot be had.
    static QMutex threads;
    const QMutexLocker threadLock(&threads);
    const FolderLock programLock(QFileInfo(path).path());
    // Checked with both locks requested: when path no longer names the file that was opened,
    // somebody has moved it already, and a rename now would take away the new logbook. A default
    // id names no file, so nothing is moved for it either.
    if (opened == LogbookConnection::FileId() || LogbookConnection::fileId(path) != opened)
        return {};

    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    // A second logbook set aside within the same second gets a number: after
    // .damaged-20260301T123456Z comes .damaged-20260301T123456Z-2. A journal left under a name
    // blocks that name too, as it would be taken for the journal of the file moved there.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal"));
         ++n)
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);

    // The journal first: a new logbook must never find the damaged one's journal beside it.
    const QStringList suffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QString()};
    for (const QString& suffix : suffixes) {
        // Side files may be missing. The database itself is tried in any case, so its absence
        // shows up as a failed rename.
        if (!QFileInfo::exists(path + suffix) && !suffix.isEmpty())
            continue;
        if (::rename(QFile::encodeName(path + suffix).constData(),
                     QFile::encodeName(aside + suffix).constData()) != 0) {
            // Read before another system call can change errno.
            const QString why = qt_error_string(errno);
            // Keep the journal with its database.
            if (suffix.isEmpty())
                ::rename(QFile::encodeName(aside + QStringLiteral("-wal")).constData(),
                         QFile::encodeName(path + QStringLiteral("-wal")).constData());
            return {Status::Kind::Failed,
                    Logbook::tr("The logbook %1 could not be used (%2) and could not be set "
                                "aside: %3")
                        .arg(path, reason, why)};
        }
    }
    return {Status::Kind::SetAside,
            Logbook::tr("The logbook %1 could not be used (%2); it was kept as %3 and a new "
                        "logbook was started.")
                .arg(path, reason, aside)};
}

// What to tell of a failed statement: the engine's own words (SQLite's with a full disk said).
QString reason(const LogbookConnection& connection, const QSqlError& error)
{
    if (connection.engine() == LogbookConnection::Engine::Sqlite)
        return LogbookConnection::reason(error, connection.path());
    const QString said = error.databaseText().trimmed();
    return said.isEmpty() ? error.text() : said;
}

// Inserts entries whose time, host, user and uuid are filled in, in one transaction.
QSqlError insert(LogbookConnection& connection, const QList<LogEntry>& entries)
{
    QSqlQuery query(connection.database());
    const auto rollBack = [&](const QSqlError& error) {
        QSqlQuery(connection.database()).exec(QStringLiteral("ROLLBACK"));
        return error;
    };
    // The threads of this program take turns here rather than in SQLite's busy handler,
    // which sleeps in growing steps while it waits for another writer.
    static QMutex writers;
    const QMutexLocker turn(&writers);
    if (!query.exec(connection.beginWrite()))
        return query.lastError();
    QSqlQuery names(connection.database());
    if (!names.prepare(QStringLiteral("INSERT INTO name (text) VALUES (?), (?), (?), (?), (?), "
                                      "(?), (?), (?), (?), (?), (?) ON CONFLICT DO NOTHING")))
        return rollBack(names.lastError());
    // An entry already there (by its uuid) was recorded before: once is enough.
    if (!query.prepare(QStringLiteral("INSERT INTO entry (time_ms, host, \"user\", front_end, "
                                      "operation, station, port, file, outcome, message, bytes, "
                                      "uuid, checksum, said, program_version, port_identity) "
                                      "VALUES (?, %1, %1, %1, %1, %1, %1, %1, %1, %1, ?, ?, ?, ?, "
                                      "%1, %1) ON CONFLICT (uuid) DO NOTHING")
                           .arg(NameId)))
        return rollBack(query.lastError());
    for (const LogEntry& entry : entries) {
        // NOT NULL: an unset text is an empty one.
        LogEntry stored = entry;
        QString* const texts[] = {&stored.host,      &stored.user,    &stored.frontEnd,
                                  &stored.operation, &stored.station, &stored.port,
                                  &stored.file,      &stored.outcome, &stored.message};
        query.bindValue(0, entry.timeMs);
        for (int i = 0; i < 9; ++i) {
            *texts[i] = text(*texts[i]);
            names.bindValue(i, *texts[i]);
            query.bindValue(i + 1, *texts[i]);
        }
        query.bindValue(10, bytesOf(entry.set));
        query.bindValue(11, entry.uuid);
        query.bindValue(12, EntryChecksum::of(stored));
        query.bindValue(13, saidText(entry.said));
        const QString recorder[] = {text(entry.version), text(entry.portIdentity)};
        for (int i = 0; i < 2; ++i) {
            names.bindValue(9 + i, recorder[i]);
            query.bindValue(14 + i, recorder[i]);
        }
        if (!names.exec())
            return rollBack(names.lastError());
        if (!query.exec())
            return rollBack(query.lastError());
    }
    if (!query.exec(QStringLiteral("COMMIT")))
        return rollBack(query.lastError());
    return QSqlError();
}

} // namespace

QString Logbook::defaultPath()
{
    return LogbookLocation().path();
}

Logbook::Logbook(QString path) : m_where(path), m_path(m_where.text()) {}

Logbook::Logbook(LogbookLocation where) : m_where(std::move(where)), m_path(m_where.text()) {}

void Logbook::loadDriver()
{
    QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
}

template <typename Work>
Logbook::Status Logbook::withConnection(bool create, Work&& work, LogbookSession* session) const
{
    const auto failed = [&](const QString& why, const Status& before) {
        const QString text = create ? tr("The logbook %1 could not be written: %2").arg(m_path, why)
                                    : tr("The logbook %1 could not be read: %2").arg(m_path, why);
        return Status{Status::Kind::Failed,
                      before.message.isEmpty() ? text : before.message + u'\n' + text};
    };
    // Only recording sets a damaged logbook aside, and says so: a look into it leaves it
    // where it is and says what is wrong with it.
    const auto damaged = [&](const QString& why) {
        return Status{Status::Kind::Failed,
                      tr("The logbook %1 is damaged (%2). It was left as it is; the next entry "
                         "recorded keeps it under the name %1.damaged-TIME and starts a new "
                         "logbook. Its entries may be rescued with: sqlite3 %1 .recover")
                          .arg(m_path, why)};
    };
    Status done;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString damage;
        LogbookConnection::FileId opened;
        {
            // A session's connection is taken out and given back only when the work went
            // well: one that failed is closed here, before the file may be set aside.
            std::unique_ptr<LogbookConnection> kept =
                session && attempt == 0 ? session->take(m_path) : nullptr;
            if (!kept)
                kept = std::make_unique<LogbookConnection>(m_where, create);
            LogbookConnection& connection = *kept;
            switch (connection.state()) {
            case LogbookConnection::State::Absent:
                return done;
            case LogbookConnection::State::Failed:
                return failed(connection.problem(), done);
            case LogbookConnection::State::Unreachable: {
                Status status = failed(connection.problem(), done);
                status.kind = Status::Kind::Unreachable;
                return status;
            }
            case LogbookConnection::State::Newer:
                return failed(tr("it was made by a newer version of NUV_Ini (schema %1, this "
                                 "version knows %2) and is left as it is")
                                  .arg(connection.schemaVersion())
                                  .arg(LogbookConnection::currentVersion()),
                              done);
            case LogbookConnection::State::Damaged:
                if (!create)
                    return damaged(connection.problem());
                damage = connection.problem();
                break;
            case LogbookConnection::State::Open: {
                const QSqlError error = work(connection);
                if (!error.isValid()) {
                    if (session)
                        session->keep(m_path, std::move(kept));
                    return done;
                }
                if (!connection.isDamage(error)) {
                    Status status = failed(reason(connection, error), done);
                    if (connection.isUnreachable(error))
                        status.kind = Status::Kind::Unreachable;
                    return status;
                }
                if (!create)
                    return damaged(reason(connection, error));
                damage = reason(connection, error);
                break;
            }
            }
            opened = connection.file();
        } // closed before the file is set aside
        if (attempt > 0)
            return failed(damage, done);
        const Status aside = setAside(m_where.path(), damage, opened);
        if (aside.failed())
            return aside;
        if (aside.kind == Status::Kind::SetAside)
            done = aside;
    }
    return done;
}

Logbook::Status Logbook::record(const LogEntry& entry) const
{
    return record(QList<LogEntry>{entry});
}

Logbook::Status Logbook::record(const QList<LogEntry>& entries) const
{
    if (entries.isEmpty())
        return {};
    // A place that can never be used (a password in it) keeps nothing for later.
    if (!m_where.problem().isEmpty())
        return {Status::Kind::Failed,
                tr("The logbook could not be written: %1").arg(m_where.problem())};
    // Filled in before anything is tried, so that an entry kept and sent again later is the
    // same entry.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<LogEntry> complete = entries;
    for (LogEntry& entry : complete) {
        if (entry.timeMs == 0)
            entry.timeMs = now;
        if (entry.host.isEmpty())
            entry.host = thisHost();
        if (entry.user.isEmpty())
            entry.user = thisUser();
        if (entry.uuid.isEmpty())
            entry.uuid = LogEntry::newUuid();
        if (entry.version.isEmpty())
            entry.version = QCoreApplication::applicationVersion();
    }
    LogbookSpool::Replay replay;
    Status status = replaySpool(&replay);
    // What waits goes first: while it cannot go, the new entries wait behind it.
    if (!replay.stopped)
        status = recordNow(complete);
    if (!status.failed())
        return status;
    const LogbookSpool kept = spool();
    QString problem;
    if (!kept.keep(complete, &problem))
        return {Status::Kind::Failed, status.message + QStringLiteral("; ") + problem};
    return {Status::Kind::Kept,
            tr("%1. Kept on this PC in %2, to be recorded as soon as the logbook can take it.")
                .arg(status.message, kept.path())};
}

Logbook::Status Logbook::recordNow(const QList<LogEntry>& entries) const
{
    return withConnection(
        true, [&](LogbookConnection& connection) { return insert(connection, entries); });
}

LogbookSpool Logbook::spool() const
{
    // A server's entries wait beside this user's own logbook, under the server's address
    // (which never holds a password).
    if (m_where.isServer())
        return LogbookSpool(LogbookSpool::pathBeside(LogbookLocation().path()), m_path);
    return LogbookSpool(LogbookSpool::pathBeside(m_where.path()), m_path);
}

Logbook::Status Logbook::replaySpool(LogbookSpool::Replay* replay) const
{
    Status status;
    const LogbookSpool::Replay done = spool().replay([&](const QList<LogEntry>& batch) {
        const Status recorded = recordNow(batch);
        if (recorded.failed() || (recorded.kind == Status::Kind::SetAside && !status.failed()))
            status = recorded;
        return !recorded.failed();
    });
    if (replay)
        *replay = done;
    return status;
}

Logbook::Status Logbook::recordKept() const
{
    LogbookSpool::Replay replay;
    const Status status = replaySpool(&replay);
    if (replay.stopped)
        return {Status::Kind::Kept,
                tr("%1. %2 entries are kept on this PC in %3, to be recorded as soon as the "
                   "logbook can take them.")
                    .arg(status.message)
                    .arg(replay.left)
                    .arg(spool().path())};
    return status;
}

Logbook::Status Logbook::visit(const Filter& filter,
                               const std::function<void(Record&&)>& visitor) const
{
    return withConnection(false, [&](LogbookConnection& connection) {
        QStringList conditions;
        QVariantList values;
        if (filter.sinceMs) {
            conditions << QStringLiteral("e.time_ms >= ?");
            values << *filter.sinceMs;
        }
        if (!filter.stations.isEmpty()) {
            stationsCondition(filter.stations, conditions, values);
        }
        Rows query(connection,
                   QStringLiteral("SELECT %1 FROM entry AS e%2 ORDER BY e.id")
                       .arg(Columns, conditions.isEmpty()
                                         ? QString()
                                         : QStringLiteral(" WHERE ") +
                                               conditions.join(QStringLiteral(" AND "))),
                   values);
        if (!query.ok())
            return query.lastError();
        Names names(connection.database());

        // The set before each station's first one listed: from `since` on, an entry before
        // holds it. One row, read whole before the names are asked for.
        QSqlQuery earlier(connection.database());
        QSqlError earlierError;
        const auto setBefore = [&](const LogEntry& entry) -> std::optional<ParameterSet> {
            if (!filter.sinceMs)
                return std::nullopt;
            const bool prepared = earlier.prepare(
                QStringLiteral("SELECT %1 FROM entry AS e WHERE %2 AND %3 AND e.id < ?%4")
                    .arg(Columns,
                         entry.station.isEmpty()
                             ? QStringLiteral("e.station IN (SELECT id FROM name "
                                              "WHERE text = '') AND e.port = %1")
                                   .arg(NameId)
                             : QStringLiteral("e.station = %1").arg(NameId),
                         IsStationSet, Newest));
            if (!prepared) {
                earlierError = earlier.lastError();
                return std::nullopt;
            }
            earlier.addBindValue(entry.subject());
            earlier.addBindValue(entry.id);
            // The last sound one: a damaged set is never compared with.
            std::optional<ParameterSet> set;
            if (earlier.exec())
                while (!set && earlier.next())
                    set = entryAt(earlier, names).set;
            earlier.finish();
            return set;
        };

        // Each station's (or station-less port's) last set, by the id of its name.
        QHash<qint64, ParameterSet> lastSet;
        std::optional<qint64> lastTime;
        while (query.next()) {
            Record record{entryAt(query, names), std::nullopt};
            record.clockWentBack = lastTime && record.entry.timeMs < *lastTime;
            lastTime = record.entry.timeMs;
            if (record.entry.isStationSet()) {
                const qint64 where = query.value(4).toLongLong();
                const qint64 subject = record.entry.station.isEmpty() ? -low(where) : high(where);
                auto last = lastSet.find(subject);
                if (last == lastSet.end()) {
                    if (const std::optional<ParameterSet> before = setBefore(record.entry))
                        last = lastSet.insert(subject, *before);
                }
                if (last != lastSet.end()) {
                    record.changed = changedFields(*last, *record.entry.set);
                    *last = *record.entry.set;
                } else {
                    lastSet.insert(subject, *record.entry.set);
                }
            }
            visitor(std::move(record));
        }
        for (const QSqlError& error :
             {query.lastError(), earlierError, earlier.lastError(), names.error()})
            if (error.isValid())
                return error;
        return QSqlError();
    });
}

Logbook::Entries Logbook::entries(const Filter& filter) const
{
    Entries result;
    result.status =
        visit(filter, [&](Record&& record) { result.records.append(std::move(record)); });
    // Entries of a damaged logbook read before the damage showed are no list to show.
    if (result.status.kind != Status::Kind::Done)
        result.records.clear();
    return result;
}

QStringList Logbook::stations(Status* status) const
{
    QStringList names;
    const Status done = withConnection(false, [&](LogbookConnection& connection) {
        names.clear();
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT text FROM name WHERE id IN (SELECT station FROM "
                                       "entry) AND text <> ''")))
            return query.lastError();
        while (query.next())
            names << query.value(0).toString();
        // In the same order whatever the engine's collation.
        names.sort();
        return query.lastError();
    });
    if (status)
        *status = done;
    return names;
}

void Logbook::stationsCondition(const QStringList& stations, QStringList& conditions,
                                QVariantList& values) const
{
    // A name's entries by its port's identity too: a renamed station's and a port's reached by
    // another name.
    QStringList identities;
    for (const QString& station : stations)
        if (const QString identity = identityOf(station); !identity.isEmpty())
            identities << identity;
    conditions << QStringLiteral("(e.station IN (SELECT id FROM name WHERE text IN (%1)) "
                                 "OR (e.station IN (SELECT id FROM name WHERE text = '') "
                                 "AND e.port IN (SELECT id FROM name WHERE text IN (%1)))%2)")
                      .arg(placeholders(stations.size()),
                           identities.isEmpty()
                               ? QString()
                               : QStringLiteral(" OR e.port_identity IN (SELECT id "
                                                "FROM name WHERE text IN (%1))")
                                     .arg(placeholders(identities.size())));
    for (int twice = 0; twice < 2; ++twice)
        for (const QString& station : stations)
            values << station;
    for (const QString& identity : identities)
        values << identity;
}

QString Logbook::identityOf(const QString& name) const
{
    return m_identities ? (*m_identities)(name) : QString();
}

QString Logbook::stationIs(const QString& station, QVariantList& values) const
{
    values << station;
    const QString identity = identityOf(station);
    if (identity.isEmpty())
        return QStringLiteral("e.station = %1").arg(NameId);
    values << identity;
    return QStringLiteral("(e.station = %1 OR e.port_identity = %1)").arg(NameId);
}

// The newest entry of the station (offset: how many newer ones to skip) that meets condition.
Logbook::Lookup Logbook::find(const QString& station, const QString& condition,
                              const QVariantList& values, int offset) const
{
    Lookup lookup;
    lookup.status = withConnection(false, [&](LogbookConnection& connection) {
        lookup.entry.reset();
        // One row, read whole before the names are asked for.
        QSqlQuery query(connection.database());
        QVariantList which;
        if (!query.prepare(QStringLiteral("SELECT %1 FROM entry AS e WHERE %2 AND "
                                          "%3%4 LIMIT 1 OFFSET ?")
                               .arg(Columns, stationIs(station, which), condition, Newest)))
            return query.lastError();
        for (const QVariant& value : which)
            query.addBindValue(value);
        for (const QVariant& value : values)
            query.addBindValue(value);
        query.addBindValue(offset);
        if (!query.exec())
            return query.lastError();
        Names names(connection.database());
        if (query.next())
            lookup.entry = entryAt(query, names);
        return query.lastError().isValid() ? query.lastError() : names.error();
    });
    if (lookup.status.failed()) {
        lookup.problem = lookup.status.message;
    } else if (lookup.entry && !lookup.entry->damage.isEmpty()) {
        // Never another entry in its place: the operator decides which set to take.
        lookup.damaged = std::move(lookup.entry);
        lookup.entry.reset();
        lookup.problem = damagedText(*lookup.damaged);
    }
    return lookup;
}

Logbook::Lookup Logbook::resolve(const SetReference& reference) const
{
    const QString station = reference.station();
    const QString text = reference.text();
    const auto named = [&](Lookup lookup) {
        if (lookup.damaged)
            lookup.problem = QStringLiteral("%1: %2").arg(text, lookup.problem);
        return lookup;
    };
    if (reference.written()) {
        Lookup lookup = lastWritten(station);
        if (!lookup.entry && !lookup.status.failed() && !lookup.damaged)
            lookup.problem =
                tr("%1: the logbook holds no successful write to %2").arg(text, station);
        return named(lookup);
    }
    if (reference.beforeDay()) {
        Lookup lookup = find(station, IsStationSet + QStringLiteral(" AND e.time_ms < ?"),
                             {reference.dayStartMs()});
        if (lookup.damaged)
            return named(lookup);
        if (!lookup.entry && !lookup.status.failed()) {
            const Lookup any = find(station, IsStationSet, {});
            lookup.problem = any.entry
                                 ? tr("%1: the logbook holds no set of %2 from before %3")
                                       .arg(text, station,
                                            reference.day().toString(QStringLiteral("yyyy-MM-dd")))
                                 : tr("%1: the logbook holds no set of %2").arg(text, station);
        }
        return lookup;
    }
    Lookup lookup = find(station, IsStationSet, {}, reference.back());
    if (lookup.entry || lookup.status.failed() || lookup.damaged)
        return named(lookup);
    // How far back the station's sets go, to say what may be asked for.
    qint64 count = 0;
    const Status counted = withConnection(false, [&](LogbookConnection& connection) {
        QSqlQuery query(connection.database());
        QVariantList which;
        if (!query.prepare(QStringLiteral("SELECT count(*) FROM entry AS e WHERE %1 AND %2")
                               .arg(stationIs(station, which), IsStationSet)))
            return query.lastError();
        for (const QVariant& value : which)
            query.addBindValue(value);
        if (!query.exec() || !query.next())
            return query.lastError();
        count = query.value(0).toLongLong();
        return QSqlError();
    });
    if (counted.kind != Status::Kind::Done)
        lookup.status = counted;
    if (counted.failed())
        lookup.problem = counted.message;
    else if (count == 0)
        lookup.problem = tr("%1: the logbook holds no set of %2").arg(text, station);
    else if (count == 1)
        lookup.problem =
            tr("%1: the logbook holds only one set of %2, %2@latest").arg(text, station);
    else
        lookup.problem = tr("%1: the logbook does not go back that far; the oldest set of %2 is "
                            "%2@-%3")
                             .arg(text, station)
                             .arg(count - 1);
    return lookup;
}

Logbook::Lookup Logbook::resolve(const QString& reference) const
{
    QString problem;
    const std::optional<SetReference> parsed = SetReference::parse(reference, problem);
    if (!parsed) {
        // The logbook was not asked, so the lookup carries a problem but no failed status.
        Lookup lookup;
        lookup.problem = problem;
        return lookup;
    }
    return resolve(*parsed);
}

Logbook::Lookup Logbook::lastWritten(const QString& station) const
{
    Lookup lookup = find(station,
                         QStringLiteral("e.operation IN %1 AND e.outcome IN %2")
                             .arg(namesIn({LogOperation::Write}), namesIn({LogOutcome::Ok})),
                         {});
    if (!lookup.entry && !lookup.status.failed() && !lookup.damaged)
        lookup.problem = tr("The logbook holds no successful write to %1.").arg(station);
    return lookup;
}

Logbook::Lookup Logbook::lastWrittenToPort(const QString& port) const
{
    Lookup lookup =
        find(QString(),
             QStringLiteral("e.port = %1 AND e.operation IN %2 AND e.outcome IN %3")
                 .arg(NameId, namesIn({LogOperation::Write}), namesIn({LogOutcome::Ok})),
             {port});
    if (!lookup.entry && !lookup.status.failed() && !lookup.damaged)
        lookup.problem = tr("The logbook holds no successful write to %1.").arg(port);
    return lookup;
}

Logbook::Lookup Logbook::beforeLastWrite(const QString& station) const
{
    // A write stopped before its first byte left changed nothing.
    const Lookup write =
        find(station,
             QStringLiteral("e.operation IN %1 AND e.outcome NOT IN %2")
                 .arg(namesIn({LogOperation::Write}), namesIn({LogOutcome::StoppedNothingSent})),
             {});
    if (!write.entry) {
        Lookup lookup = write;
        if (!write.status.failed() && !write.damaged)
            lookup.problem = tr("The logbook holds no write to %1.").arg(station);
        return lookup;
    }
    Lookup lookup =
        find(station, IsStationSet + QStringLiteral(" AND e.id < ?"), {write.entry->id});
    lookup.write = write.entry;
    if (write.status.kind == Status::Kind::SetAside && lookup.status.kind == Status::Kind::Done)
        lookup.status = write.status;
    if (!lookup.entry && !lookup.status.failed() && !lookup.damaged)
        lookup.problem = tr("The logbook holds no set of %1 from before its write of %2.")
                             .arg(station, timeText(write.entry->timeMs));
    return lookup;
}

namespace {

// The condition that selects one station's entries (a station-less port's by its port), with
// its values.
struct SubjectCondition
{
    QString sql;
    QVariantList values;
};

SubjectCondition ownSubject(const LogEntry& entry)
{
    if (!entry.station.isEmpty())
        return {QStringLiteral("e.station = %1").arg(NameId), {entry.station}};
    return {QStringLiteral("e.station = %1 AND e.port = %1").arg(NameId),
            {QStringLiteral(""), entry.port}};
}

QString ownKey(const LogEntry& entry)
{
    // A port never has the name of a station's key: the mark cannot be typed.
    return entry.station.isEmpty() ? u'\x01' + entry.port : entry.station;
}

} // namespace

Logbook::Page Logbook::newest(const Selection& selection, const Cursor& from, int limit) const
{
    LogbookSession once;
    return newest(selection, from, limit, once);
}

Logbook::Page Logbook::newest(const Selection& selection, const Cursor& from, int limit,
                              LogbookSession& session) const
{
    Page page;
    page.next = from;
    if (from.end || limit <= 0)
        return page;
    page.next.end = true; // no logbook: nothing to list
    const auto read = [&](LogbookConnection& connection) {
        page.entries.clear();
        page.next = from;
        page.rowsRead = 0;
        QSqlDatabase& database = connection.database();
        // A server's driver has one result of a connection coming in at a time: there every
        // result is read whole before the next statement (the names, the lookups) runs.
        const bool server = connection.engine() == LogbookConnection::Engine::Postgres;
        QStringList conditions;
        QVariantList values;
        // A single name: every entry listed is its, found by its port's identity too (a
        // renamed station's, a port's reached by another name), and its sets are counted so.
        std::optional<SubjectCondition> named;
        if (selection.stations.size() == 1) {
            // One station goes by the index of its entries; a name no entry has as its
            // station is a port.
            const QString& name = selection.stations.first();
            QSqlQuery any(database);
            any.prepare(
                QStringLiteral("SELECT 1 FROM entry WHERE station = %1 LIMIT 1").arg(NameId));
            any.addBindValue(name);
            if (!any.exec())
                return any.lastError();
            SubjectCondition subject =
                any.next()
                    ? SubjectCondition{QStringLiteral("e.station = %1").arg(NameId), {name}}
                    : SubjectCondition{QStringLiteral("e.station = %1 AND e.port = %1").arg(NameId),
                                       {QStringLiteral(""), name}};
            any.finish();
            if (!page.next.identity)
                page.next.identity = identityOf(name);
            if (const QString& identity = *page.next.identity; !identity.isEmpty()) {
                subject.sql =
                    QStringLiteral("(%1 OR e.port_identity = %2)").arg(subject.sql, NameId);
                subject.values << identity;
            }
            conditions << subject.sql;
            values << subject.values;
            named = std::move(subject);
        } else if (!selection.stations.isEmpty()) {
            stationsCondition(selection.stations, conditions, values);
        }
        // Which entries are one station's, for its index and the set before; in a listing of
        // several, each entry's own name's (no identity looked up for each station of a page).
        const auto subjectOf = [&](const LogEntry& entry) {
            return named ? *named : ownSubject(entry);
        };
        const auto subjectKey = [&](const LogEntry& entry) {
            return named ? QString() : ownKey(entry);
        };
        if (selection.sinceMs) {
            conditions << QStringLiteral("e.time_ms >= ?");
            values << *selection.sinceMs;
        }
        if (selection.untilMs) {
            conditions << QStringLiteral("e.time_ms < ?");
            values << *selection.untilMs;
        }
        if (!selection.operations.isEmpty()) {
            conditions << QStringLiteral("e.operation IN (SELECT id FROM name WHERE text IN (%1))")
                              .arg(placeholders(selection.operations.size()));
            for (const QString& operation : selection.operations)
                values << operation;
        }
        conditions << QStringLiteral("e.id < ?");
        values << from.beforeId;
        QSqlQuery query(database);
        query.setForwardOnly(!server);
        // One entry more than listed: the one recorded before the last listed, whose time
        // tells whether the PC's clock went back in between.
        query.prepare(
            QStringLiteral("SELECT %1 FROM entry AS e WHERE %2 ORDER BY e.id DESC LIMIT ?")
                .arg(Columns, conditions.join(QStringLiteral(" AND "))));
        for (const QVariant& value : std::as_const(values))
            query.addBindValue(value);
        query.addBindValue(qint64(limit) + 1);
        if (!query.exec())
            return query.lastError();
        Names names(database);
        page.entries.reserve(std::min(limit, 4096)); // grown in place, not moved page by page
        std::optional<qint64> olderTime;
        while (query.next()) {
            if (page.entries.size() == limit) {
                olderTime = query.value(1).toLongLong();
                ++page.rowsRead;
                break;
            }
            page.entries.append(
                {{entryAt(query, names), std::nullopt}, std::nullopt, std::nullopt});
        }
        if (query.lastError().isValid())
            return query.lastError();
        query.finish();
        page.rowsRead += page.entries.size();
        page.next.end = !olderTime;
        if (!page.entries.isEmpty())
            page.next.beforeId = page.entries.last().record.entry.id;
        for (qsizetype i = 0; i < page.entries.size(); ++i) {
            const std::optional<qint64> before =
                i + 1 < page.entries.size()
                    ? std::optional<qint64>(page.entries[i + 1].record.entry.timeMs)
                    : olderTime;
            page.entries[i].record.clockWentBack =
                before && page.entries[i].record.entry.timeMs < *before;
        }

        // Whether every set of a station in the range read is among the entries: then each
        // set's index and the set before it follow from the entries themselves.
        const bool hidden = selection.sinceMs || selection.untilMs ||
                            (!selection.operations.isEmpty() &&
                             !(selection.operations.contains(LogOperation::Read) &&
                               selection.operations.contains(LogOperation::Write)));
        // Each lookup's statement prepared once a page: a page may look up every station.
        QHash<QString, QSqlQuery> lookups;
        QSqlError lookupError;
        const auto prepared = [&](const QString& sql) -> QSqlQuery& {
            auto known = lookups.find(sql);
            if (known == lookups.end()) {
                known = lookups.insert(sql, QSqlQuery(database));
                known->setForwardOnly(!server);
                if (!known->prepare(sql) && !lookupError.isValid())
                    lookupError = known->lastError();
            }
            return *known;
        };
        const auto bind = [](QSqlQuery& statement, const QVariantList& bound) {
            for (qsizetype i = 0; i < bound.size(); ++i)
                statement.bindValue(int(i), bound[i]);
        };
        const auto setsBetween = [&](const LogEntry& entry, qint64 above,
                                     std::optional<qint64> below) -> qint64 {
            const SubjectCondition subject = subjectOf(entry);
            QSqlQuery& lookup =
                prepared(QStringLiteral("SELECT count(*) FROM entry AS e WHERE %1 AND %2 AND "
                                        "e.id > ?%3")
                             .arg(subject.sql, IsStationSet,
                                  below ? QStringLiteral(" AND e.id < ?") : QString()));
            QVariantList bound = subject.values;
            bound << above;
            if (below)
                bound << *below;
            bind(lookup, bound);
            qint64 count = 0;
            if (lookup.exec() && lookup.next())
                count = lookup.value(0).toLongLong();
            if (lookup.lastError().isValid() && !lookupError.isValid())
                lookupError = lookup.lastError();
            lookup.finish();
            ++page.rowsRead;
            return count;
        };
        // The last sound set before an entry: a damaged one is never compared with.
        const auto setBefore = [&](const LogEntry& entry) -> std::optional<ParameterSet> {
            const SubjectCondition subject = subjectOf(entry);
            // Newest first until a sound one: SQLite steps through the rows lazily, without
            // a LIMIT; a server's come a few at a time, each batch read whole.
            constexpr int ServerBatch = 16;
            QSqlQuery& lookup = prepared(
                QStringLiteral("SELECT %1 FROM entry AS e WHERE %2 AND %3 AND "
                               "e.id < ? ORDER BY e.id DESC%4")
                    .arg(Columns, subject.sql, IsStationSet,
                         server ? QStringLiteral(" LIMIT %1").arg(ServerBatch) : QString()));
            std::optional<ParameterSet> set;
            qint64 below = entry.id;
            for (bool more = true; more && !set;) {
                more = false;
                QVariantList bound = subject.values;
                bound << below;
                bind(lookup, bound);
                if (lookup.exec()) {
                    int rows = 0;
                    while (!set && lookup.next()) {
                        const LogEntry older = entryAt(lookup, names);
                        set = older.set;
                        below = older.id;
                        ++rows;
                        ++page.rowsRead;
                    }
                    more = server && rows == ServerBatch;
                }
                if (lookup.lastError().isValid() && !lookupError.isValid())
                    lookupError = lookup.lastError();
                lookup.finish();
            }
            return set;
        };

        // Each station's index, newest first; a damaged set keeps its place, as NAME@-N
        // counts it (and says it is damaged).
        for (Listed& listed : page.entries) {
            const LogEntry& entry = listed.record.entry;
            if (!holdsSet(entry))
                continue;
            Cursor::Subject& subject = page.next.subjects[subjectKey(entry)];
            qint64 newer = subject.sets;
            if (newer < 0)
                newer = setsBetween(entry, entry.id, std::nullopt);
            else if (hidden)
                newer += setsBetween(entry, entry.id, subject.mark);
            listed.back = newer;
            subject.sets = newer + 1;
            subject.mark = entry.id;
        }
        // The set before each set: the next one of its station here, else the logbook's.
        QHash<QString, qsizetype> newerSet; // station: its set that waits for the one before
        const auto settle = [&](Listed& listed, const std::optional<ParameterSet>& before) {
            listed.before = before;
            if (before)
                listed.record.changed = changedFields(*before, *listed.record.entry.set);
        };
        for (qsizetype i = 0; i < page.entries.size(); ++i) {
            Listed& listed = page.entries[i];
            if (!listed.record.entry.isStationSet())
                continue;
            const QString key = subjectKey(listed.record.entry);
            const auto waiting = newerSet.find(key);
            if (waiting != newerSet.end()) {
                Listed& newer = page.entries[*waiting];
                settle(newer, hidden ? setBefore(newer.record.entry) : listed.record.entry.set);
                *waiting = i;
            } else {
                newerSet.insert(key, i);
            }
        }
        for (const qsizetype i : std::as_const(newerSet))
            settle(page.entries[i], setBefore(page.entries[i].record.entry));
        for (const QSqlError& error : {lookupError, names.error()})
            if (error.isValid())
                return error;
        return QSqlError();
    };
    page.status = withConnection(false, read, &session);
    if (page.status.kind != Status::Kind::Done && !page.status.failed()) {
        // Entries read from a logbook that was set aside on the way are not listed.
        page.entries.clear();
    }
    if (page.status.failed()) {
        page.entries.clear();
        page.next = from;
        page.next.end = true;
    }
    return page;
}
