#pragma once

#include <QSqlDatabase>
#include <QString>

// Qt SQL's list of named connections, changed by one thread at a time. Qt guards the list with
// a read-write lock of its own, which ThreadSanitizer cannot see into (Qt is not built with
// it): the fleet's threads, each opening its own logbook connection at the same moment, would
// contend for it in Qt code no suppression can name. Taking our own lock first means Qt's is
// never contended, and the checker sees the order.
namespace SqlConnections {
QSqlDatabase add(const QString& driver, const QString& name);
void remove(const QString& name);
} // namespace SqlConnections
