/*
 * Tells ports from stations by the name's form alone, without looking for a device.
 */
#include "PortLikeName.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace PortLikeName {

bool matches(const QString& name)
{
    // Anchored at both ends: ttyUSB0 matches, a bare tty does not, as + needs one more character.
    static const QRegularExpression device(
        QStringLiteral(R"(^(tty[A-Za-z0-9_.-]+|rfcomm[0-9]+|COM[0-9]+)$)"));
    return name.contains(u'/') || device.match(name).hasMatch();
}

QString description()
{
    return QCoreApplication::translate(
        "PortLikeName", "a port is a path (/dev/ttyUSB0), a device's name (ttyUSB0), "
                        "socket://HOST:PORT or rfc2217://HOST:PORT");
}

} // namespace PortLikeName
