#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QtGlobal>
#include <algorithm>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// A real PostgreSQL server of the test's own: a new cluster (initdb) in a temporary folder,
// started and stopped with pg_ctl, listening on 127.0.0.1 on a free port only (no socket in
// the system's folders), with password authentication for every role. As root (CI) the
// cluster runs as the postgres user, since the server refuses to run as root. Removed when
// the object ends. The server may be stopped and started again while the test runs.
class PgServer
{
public:
    static constexpr const char* Admin = "nuv_admin";

    PgServer()
    {
        m_binaries = findBinaries();
        if (m_binaries.isEmpty()) {
            m_problem = QStringLiteral("no PostgreSQL server on this machine (Debian: postgresql)");
            return;
        }
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user) {
                m_problem = QStringLiteral("running as root, and there is no postgres user to "
                                           "run the server");
                return;
            }
            m_runAs = QStringLiteral("postgres");
            m_uid = user->pw_uid;
            m_gid = user->pw_gid;
        }
        if (!m_folder.isValid()) {
            m_problem = QStringLiteral("no temporary folder");
            return;
        }
        // The server's user must reach its files.
        ::chmod(QFile::encodeName(m_folder.path()).constData(), 0755);
        m_data = m_folder.filePath(QStringLiteral("data"));
        m_password = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString passwordFile = m_folder.filePath(QStringLiteral("password"));
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_password.toUtf8()) < 0) {
            m_problem = QStringLiteral("the password file could not be written");
            return;
        }
        file.close();
        QDir().mkpath(m_data);
        if (!m_runAs.isEmpty()) {
            if (::chown(QFile::encodeName(m_data).constData(), m_uid, m_gid) != 0 ||
                ::chown(QFile::encodeName(passwordFile).constData(), m_uid, m_gid) != 0) {
                m_problem = QStringLiteral("the cluster's folder could not be given to postgres");
                return;
            }
        }
        ::chmod(QFile::encodeName(m_data).constData(), 0700);
        QString out;
        if (!tool(QStringLiteral("initdb"),
                  {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QString::fromLatin1(Admin),
                   QStringLiteral("--pwfile=") + passwordFile,
                   QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--no-sync"),
                   QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C")},
                  out)) {
            m_problem = QStringLiteral("initdb failed: ") + out;
            return;
        }
        QFile::remove(passwordFile);
        m_port = freePort();
        QFile conf(m_data + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append)) {
            m_problem = QStringLiteral("postgresql.conf could not be written");
            return;
        }
        conf.write(QStringLiteral("\nport = %1\nlisten_addresses = '127.0.0.1'\n"
                                  "unix_socket_directories = ''\nfsync = off\n"
                                  "synchronous_commit = off\nfull_page_writes = off\n"
                                  "max_connections = 200\n")
                       .arg(m_port)
                       .toUtf8());
        conf.close();
        if (!start())
            m_problem = QStringLiteral("the server would not start: ") + m_lastOutput;
    }

    ~PgServer()
    {
        if (m_running)
            stop();
    }
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Empty when the server runs; else why it does not.
    QString problem() const { return m_problem; }
    int port() const { return m_port; }
    QString password() const { return m_password; }
    bool running() const { return m_running; }

    bool start()
    {
        QString out;
        m_running = tool(QStringLiteral("pg_ctl"),
                         {QStringLiteral("-D"), m_data, QStringLiteral("-l"),
                          m_data + QStringLiteral("/server.log"), QStringLiteral("-w"),
                          QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                         out);
        m_lastOutput = out + QString::fromUtf8(serverLog());
        return m_running;
    }
    // Fast: connections are cut, as when a server goes down under its clients.
    bool stop()
    {
        QString out;
        const bool stopped =
            tool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), m_data, QStringLiteral("-w"), QStringLiteral("-m"),
                  QStringLiteral("fast"), QStringLiteral("stop")},
                 out);
        if (stopped)
            m_running = false;
        return stopped;
    }

    // A URI for a role and a database of this server (no password: that comes from the
    // environment or ~/.pgpass).
    QString uri(const QString& database, const QString& role = QString::fromLatin1(Admin)) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
            .arg(role)
            .arg(m_port)
            .arg(database);
    }

    // Runs SQL as the administrator in database; the output (tuples only, unaligned) in out.
    bool psql(const QString& sql, const QString& database = QStringLiteral("postgres"),
              QString* out = nullptr) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), m_password);
        process.setProcessEnvironment(env);
        process.start(m_binaries + QStringLiteral("/psql"),
                      {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-t"),
                       QStringLiteral("-A"), QStringLiteral("-v"),
                       QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                       QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                       QStringLiteral("-U"), QString::fromLatin1(Admin), QStringLiteral("-d"),
                       database, QStringLiteral("-c"), sql});
        process.waitForFinished(60000);
        const QString text = QString::fromUtf8(process.readAllStandardOutput()) +
                             QString::fromUtf8(process.readAllStandardError());
        if (out)
            *out = text.trimmed();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // A new database, empty.
    bool createDatabase(const QString& name) const
    {
        return psql(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    }

    QByteArray serverLog() const
    {
        QFile log(m_data + QStringLiteral("/server.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private:
    static QString findBinaries()
    {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& version : versions) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
            if (QFile::exists(bin + QStringLiteral("/initdb")))
                return bin;
        }
        return {};
    }

    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port != 0 ? port : 20000 + int(QRandomGenerator::global()->bounded(20000));
    }

    // One of the server's tools, as the server's user.
    bool tool(const QString& name, QStringList arguments, QString& out) const
    {
        QString program = m_binaries + u'/' + name;
        if (!m_runAs.isEmpty()) {
            arguments.prepend(program);
            arguments.prepend(QStringLiteral("--"));
            arguments.prepend(m_runAs);
            arguments.prepend(QStringLiteral("-u"));
            program = QStringLiteral("runuser");
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(m_folder.path());
        process.start(program, arguments);
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            out = QStringLiteral("%1 did not finish").arg(name);
            return false;
        }
        out = QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir m_folder;
    QString m_binaries;
    QString m_runAs;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QString m_data;
    QString m_password;
    QString m_problem;
    QString m_lastOutput;
    int m_port = 0;
    bool m_running = false;
};
