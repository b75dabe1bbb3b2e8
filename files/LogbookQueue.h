#pragma once

#include "LogEntry.h"
#include "Logbook.h"

#include <QList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Records entries into a logbook on a thread of its own, in the order they were handed in,
// so that the window's thread never waits for the disk or for another program's write. Each
// entry keeps the moment it was handed in. What became of each record is told to `told`, on
// that thread. Entries still waiting when the queue is destroyed are recorded first: none is
// lost when the window closes right after a transfer. Entries the logbook could not take
// (kept on this PC, Status Kept) are tried again every few seconds until it takes them, and
// what is kept from an earlier run is tried as the queue starts.
class LogbookQueue
{
public:
    using Told = std::function<void(const Logbook::Status&)>;

    LogbookQueue(Logbook logbook, Told told);
    ~LogbookQueue();
    LogbookQueue(const LogbookQueue&) = delete;
    LogbookQueue& operator=(const LogbookQueue&) = delete;

    const Logbook& logbook() const { return m_logbook; }

    // Returns at once; a time of 0 becomes now.
    void record(LogEntry entry);
    // Returns when every entry handed in so far has been recorded (or kept, or failed).
    void waitUntilRecorded();

    // How long the queue waits before it tries kept entries again.
    static constexpr int RetryMs = 3000;

private:
    void work();

    const Logbook m_logbook;
    const Told m_told;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<LogEntry> m_waiting;
    bool m_busy = false;
    bool m_ending = false;
    bool m_keptWaiting = false; // entries kept on this PC wait for the logbook
    std::thread m_thread;
};
