#pragma once

#include "LogEntry.h"

#include <QList>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class Recorder;

// A fleet's entries for the team's server: each station's entry is recorded as the station
// ends, and the station waits until it is (so an entry made is an entry kept, as with a
// file), but the entries of stations that end together go to the server in one call on one
// thread of this recorder's: one connection for them, not one for each (a connection to a
// server costs far more than an entry).
class BatchedRecorder
{
public:
    explicit BatchedRecorder(const Recorder& recorder);
    ~BatchedRecorder();
    BatchedRecorder(const BatchedRecorder&) = delete;
    BatchedRecorder& operator=(const BatchedRecorder&) = delete;

    // Returns once entry has been recorded, with those handed in meanwhile; false when it
    // could not be (already said).
    bool record(const LogEntry& entry);

private:
    void work();

    const Recorder& m_recorder;
    std::mutex m_lock;
    std::condition_variable m_changed;
    QList<LogEntry> m_waiting;
    std::size_t m_handedIn = 0; // tickets given
    std::size_t m_done = 0;     // tickets below this one are recorded, or failed
    std::vector<bool> m_recorded;
    bool m_ending = false;
    std::thread m_thread;
};
