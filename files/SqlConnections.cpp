#include "SqlConnections.h"

#include <mutex>

namespace {
std::mutex& listLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

QSqlDatabase SqlConnections::add(const QString& driver, const QString& name)
{
    const std::lock_guard guard(listLock());
    return QSqlDatabase::addDatabase(driver, name);
}

void SqlConnections::remove(const QString& name)
{
    const std::lock_guard guard(listLock());
    QSqlDatabase::removeDatabase(name);
}
