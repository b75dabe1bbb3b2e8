/*
 * Keeps one process-wide table from lock file to the name that claimed it, guarded by a mutex. A
 * successful claim returns a move-only entry, and destroying or overwriting that entry frees the
 * port again.
 */
#include "HeldPorts.h"

#include <QHash>
#include <mutex>
#include <utility>

namespace {
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, QString>& registry()
{
    static QHash<QString, QString> held;
    return held;
}
} // namespace

HeldPorts::Entry::~Entry()
{
    release();
}

// Emptying the source makes its later release() return early, so the claim is removed once.
HeldPorts::Entry::Entry(Entry&& other) noexcept : m_lockFile(std::exchange(other.m_lockFile, {})) {}

HeldPorts::Entry& HeldPorts::Entry::operator=(Entry&& other) noexcept
{
    if (this != &other) {
        release();
        m_lockFile = std::exchange(other.m_lockFile, {});
    }
    return *this;
}

void HeldPorts::Entry::release()
{
    if (m_lockFile.isEmpty())
        return;
    const std::lock_guard lock(registryMutex());
    registry().remove(m_lockFile);
    m_lockFile.clear();
}

HeldPorts::Entry HeldPorts::claim(const QString& lockFile, const QString& portName, QString& heldAs)
{
    Entry entry;
    const std::lock_guard lock(registryMutex());
    // Lookup and insert share one lock, so two threads cannot both claim a file.
    heldAs = registry().value(lockFile);
    if (!heldAs.isEmpty())
        return entry;
    registry().insert(lockFile, portName);
    entry.m_lockFile = lockFile;
    return entry;
}

QString HeldPorts::heldAs(const QString& lockFile)
{
    const std::lock_guard lock(registryMutex());
    return registry().value(lockFile);
}
