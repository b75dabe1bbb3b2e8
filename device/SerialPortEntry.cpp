/*
 * Joins what is known of a port into one line, dropping blank parts and exact repeats after
 * trimming.
 */
#include "SerialPortEntry.h"

#include <QStringList>

QString SerialPortEntry::details() const
{
    QStringList parts;
    for (const QString& part : {description, manufacturer, serialNumber}) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty() && !parts.contains(trimmed))
            parts.append(trimmed);
    }
    return parts.join(QStringLiteral(", "));
}
