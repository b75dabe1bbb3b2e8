#pragma once

#include <QString>
#include <memory>

class LogbookConnection;

// A connection to the logbook kept from one call to the next, for a listing that reads many
// pages: one connection for all of them instead of one a page. Like every Qt SQL connection it
// belongs to the thread that opened it: a session is used, and destroyed, on one thread.
// Nothing stays open between calls but the file (WAL: no read is held, writers go on), and a
// call that fails closes it, so a damaged logbook is set aside as by any other call.
class LogbookSession
{
public:
    LogbookSession();
    ~LogbookSession();
    LogbookSession(const LogbookSession&) = delete;
    LogbookSession& operator=(const LogbookSession&) = delete;

    // Whether a connection is kept now.
    bool isOpen() const { return bool(m_connection); }

private:
    friend class Logbook;
    // The connection kept for this logbook on this thread, taken out; null when there is none.
    std::unique_ptr<LogbookConnection> take(const QString& path);
    // Keeps a connection that served a call well.
    void keep(const QString& path, std::unique_ptr<LogbookConnection> connection);

    std::unique_ptr<LogbookConnection> m_connection;
    QString m_path;
    Qt::HANDLE m_thread = nullptr;
};
