/*
 * Passes entries from callers to one worker thread through a deque guarded by m_lock. The one
 * condition variable works both ways: it wakes the worker for new entries or the end, and waiters
 * once a batch is done.
 */
#include "LogbookQueue.h"

#include <QDateTime>

LogbookQueue::LogbookQueue(Logbook logbook, Told told)
    : m_logbook(std::move(logbook)), m_told(std::move(told))
{
}

LogbookQueue::~LogbookQueue()
{
    {
        const std::lock_guard guard(m_lock);
        // Set under the lock: otherwise the worker could miss the notify between its test and its
        // sleep, and the join would hang.
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void LogbookQueue::record(LogEntry entry)
{
    if (entry.timeMs == 0)
        entry.timeMs = QDateTime::currentMSecsSinceEpoch();
    {
        const std::lock_guard guard(m_lock);
        m_waiting.push_back(std::move(entry));
        // Started with the first entry: a window that records nothing keeps no thread.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }
    m_changed.notify_all();
}

void LogbookQueue::waitUntilRecorded()
{
    std::unique_lock wait(m_lock);
    m_changed.wait(wait, [this] { return m_waiting.empty() && !m_busy; });
}

void LogbookQueue::work()
{
    std::unique_lock wait(m_lock);
    for (;;) {
        m_changed.wait(wait, [this] { return m_ending || !m_waiting.empty(); });
        if (m_waiting.empty())
            return; // ending, and nothing left
        // Everything waiting goes in one call: one transaction, one wait for the disk.
        QList<LogEntry> entries;
        while (!m_waiting.empty()) {
            entries.append(std::move(m_waiting.front()));
            m_waiting.pop_front();
        }
        // The deque is empty by now, so this flag alone holds waitUntilRecorded() back until the
        // batch is written.
        m_busy = true;
        wait.unlock();
        const Logbook::Status status = m_logbook.record(entries);
        // Runs with m_busy still set, so calling waitUntilRecorded() from here would never return.
        if (m_told)
            m_told(status);
        wait.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
