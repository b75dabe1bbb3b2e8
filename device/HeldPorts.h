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
        ~Entry();
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        friend class HeldPorts;
        void release();
        QString m_lockFile;
    };

    // Claims the port for this program under portName before its lock file is made, so a
    // second thread that names the same device learns that it is held here at whatever
    // moment it comes, never that "nuvctl (process N)" holds it. Returns an empty entry and
    // sets heldAs to the first name when the port is held or claimed already.
    static Entry claim(const QString& lockFile, const QString& portName, QString& heldAs);

    // The name this program holds the lock file's port by; empty when it does not hold it.
    static QString heldAs(const QString& lockFile);
};
