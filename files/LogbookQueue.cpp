#include "LogbookQueue.h"

#include <QDateTime>
#include <QFileInfo>
#include <chrono>

LogbookQueue::LogbookQueue(Logbook logbook, Told told)
    : m_logbook(std::move(logbook)), m_told(std::move(told))
{
    // What an earlier run kept goes in as soon as the logbook takes it.
    if (QFileInfo::exists(m_logbook.spool().path())) {
        const std::lock_guard guard(m_lock);
        m_keptWaiting = true;
        m_thread = std::thread([this] { work(); });
    }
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
    bool firstTry = m_keptWaiting;
    for (;;) {
        const auto due = [this] { return m_ending || !m_waiting.empty(); };
        if (m_keptWaiting && !firstTry) {
            m_changed.wait_for(wait, std::chrono::milliseconds(RetryMs), due);
        } else if (!m_keptWaiting) {
            m_changed.wait(wait, due);
        }
        if (m_waiting.empty() && (m_ending || !m_keptWaiting))
            return; // ending, and nothing left
        if (m_waiting.empty()) {
            // Time to try what is kept again.
            firstTry = false;
            m_busy = true;
            wait.unlock();
            const Logbook::Status status = m_logbook.recordKept();
            if (m_told)
                m_told(status);
            wait.lock();
            m_busy = false;
            m_keptWaiting = status.kind == Logbook::Status::Kind::Kept;
            m_changed.notify_all();
            continue;
        }
        // Everything waiting goes in one call: one transaction, one wait for the disk.
        QList<LogEntry> entries;
        while (!m_waiting.empty()) {
            entries.append(std::move(m_waiting.front()));
            m_waiting.pop_front();
        }
        m_busy = true;
        wait.unlock();
        const Logbook::Status status = m_logbook.record(entries);
        if (m_told)
            m_told(status);
        wait.lock();
        m_busy = false;
        m_keptWaiting = status.kind == Logbook::Status::Kind::Kept;
        m_changed.notify_all();
    }
}
