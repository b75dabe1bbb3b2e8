#pragma once

#include <QCoreApplication>
#include <QString>

// Where the logbook lives: a file (SQLite, one PC's) or a PostgreSQL server (the team's),
// named by WHERE: a file path, or a libpq connection URI
// postgresql://[user@]host[:port]/dbname[?sslmode=...]. A password never belongs in WHERE
// (it would end up in settings, messages and the spool): a URI that carries one is refused,
// and the password is left to libpq's own places (PGPASSWORD, ~/.pgpass, a service file) or
// to the server's authentication.
class LogbookLocation
{
    Q_DECLARE_TR_FUNCTIONS(LogbookLocation)

public:
    // The environment variable both programs read WHERE from.
    static constexpr const char* Environment = "NUV_LOGBOOK";
    // The settings' section and key (ConfigFile) that hold WHERE.
    static QString settingsSection();
    static QString settingsKey();
    // How long a connection to the server may take before the work goes on without it.
    static constexpr int ConnectTimeoutSeconds = 3;

    // The logbook WHERE names; an empty WHERE is this user's file.
    explicit LogbookLocation(const QString& where = {});

    // The one chosen: option (nuvctl's --logbook) when given, else NUV_LOGBOOK, else the
    // settings file's logbook=, else this user's file. settingsPath: ConfigFile's default
    // unless given.
    static LogbookLocation chosen(const QString& option = {}, const QString& settingsPath = {});

    // Whether WHERE names a server rather than a file.
    static bool isServerText(const QString& where);

    bool isServer() const { return m_server; }
    // Empty when WHERE can be used; else why not (already in the reader's words).
    QString problem() const { return m_problem; }
    // WHERE as given: for messages and settings (it never holds a password).
    QString text() const { return m_text; }
    // The file's path (a file logbook).
    QString path() const { return m_path; }

    // The server's parts (a server logbook); empty when the URI does not name them, so libpq
    // takes its own defaults (PGHOST, PGUSER, a service file...).
    QString host() const { return m_host; }
    int port() const { return m_port; } // -1: libpq's default
    QString user() const { return m_user; }
    QString database() const { return m_database; }
    // The rest as libpq keywords, "sslmode=require connect_timeout=3 ...", for Qt's
    // QPSQL connect options.
    QString connectOptions() const { return m_options; }

    // The shortest readable name: the file's path, or the URI.
    QString shown() const { return m_text; }

private:
    void parseServer();

    QString m_text;
    bool m_server = false;
    QString m_problem;
    QString m_path;
    QString m_host;
    int m_port = -1;
    QString m_user;
    QString m_database;
    QString m_options;
};
