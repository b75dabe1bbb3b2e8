#pragma once

#include <QString>

// The ports this program holds right now, by lock file, with the name each was opened by: so
// a second name of a held device (a link and the kernel's name, two host names of one
// server) is told apart from another program holding it. Shared by every thread.
class HeldPorts
{
public:
    // Registers a held port for its lifetime.
    class Entry
    {
    public:
        Entry() = default;
        Entry(const QString& lockFile, const QString& portName);
        ~Entry();
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        void release();
        QString m_lockFile;
    };

    // The name this program holds the lock file's port by; empty when it does not hold it.
    static QString heldAs(const QString& lockFile);
};
