#include "LogbookSession.h"

#include "LogbookConnection.h"

#include <QThread>

LogbookSession::LogbookSession() = default;

LogbookSession::~LogbookSession()
{
    Q_ASSERT(!m_connection || m_thread == QThread::currentThreadId());
}

std::unique_ptr<LogbookConnection> LogbookSession::take(const QString& path)
{
    // Another logbook's connection, or one of another thread, is left alone.
    if (!m_connection || m_path != path || m_thread != QThread::currentThreadId())
        return nullptr;
    return std::move(m_connection);
}

void LogbookSession::keep(const QString& path, std::unique_ptr<LogbookConnection> connection)
{
    if (m_connection && m_thread != QThread::currentThreadId())
        return; // closed here, on the thread that opened it
    m_connection = std::move(connection);
    m_path = path;
    m_thread = QThread::currentThreadId();
}
