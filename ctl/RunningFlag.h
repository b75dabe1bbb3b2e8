#pragma once

#include <atomic>

// Sets a flag for as long as it lives: the "a transfer runs" flag that nuvctl's Ctrl+C
// handler reads to choose between stopping the transfer and ending the process.
class RunningFlag
{
public:
    explicit RunningFlag(std::atomic_bool* flag) : m_flag(flag)
    {
        if (m_flag)
            *m_flag = true;
    }
    ~RunningFlag()
    {
        if (m_flag)
            *m_flag = false;
    }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    std::atomic_bool* m_flag;
};
