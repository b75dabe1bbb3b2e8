#pragma once

#include "FileSizeSignal.h"

#include <csignal>
#include <sys/resource.h>

// Makes every write past a few bytes fail, the way a full disk does, even for root; the old
// limit comes back when the guard goes. A write past the limit raises SIGXFSZ, which kills
// a process that has not ignored it: the guard runs the program's own start-up set-up for it,
// so a set-up that stopped ignoring the signal kills the test too. The process's earlier
// handling comes back with the old limit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        sigaction(SIGXFSZ, nullptr, &m_savedAction);
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        sigaction(SIGXFSZ, &byDefault, nullptr);
        ignoreFileSizeSignal();
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        sigaction(SIGXFSZ, &m_savedAction, nullptr);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    struct sigaction m_savedAction = {};
};
