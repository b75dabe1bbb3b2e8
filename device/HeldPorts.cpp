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

HeldPorts::Entry::Entry(const QString& lockFile, const QString& portName) : m_lockFile(lockFile)
{
    const std::lock_guard lock(registryMutex());
    registry().insert(lockFile, portName);
}

HeldPorts::Entry::~Entry()
{
    release();
}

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

QString HeldPorts::heldAs(const QString& lockFile)
{
    const std::lock_guard lock(registryMutex());
    return registry().value(lockFile);
}
