#include "BatchedRecorder.h"

#include "Recorder.h"

BatchedRecorder::BatchedRecorder(const Recorder& recorder)
    : m_recorder(recorder), m_thread([this] { work(); })
{
}

BatchedRecorder::~BatchedRecorder()
{
    {
        const std::lock_guard guard(m_lock);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool BatchedRecorder::record(const LogEntry& entry)
{
    std::unique_lock wait(m_lock);
    const std::size_t ticket = m_handedIn++;
    m_waiting.append(entry);
    m_changed.notify_all();
    m_changed.wait(wait, [&] { return m_done > ticket; });
    return m_recorded[ticket];
}

void BatchedRecorder::work()
{
    std::unique_lock wait(m_lock);
    for (;;) {
        m_changed.wait(wait, [this] { return m_ending || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        QList<LogEntry> batch;
        batch.swap(m_waiting);
        wait.unlock();
        const bool recorded = m_recorder.record(batch);
        wait.lock();
        m_recorded.resize(m_done + std::size_t(batch.size()), recorded);
        m_done += std::size_t(batch.size());
        m_changed.notify_all();
    }
}
