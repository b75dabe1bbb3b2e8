#pragma once

#include <QString>

// Which names are ports rather than station names, the one rule for nuvctl and the window: a
// name with a / in it (a path, absolute or relative, or a network port such as
// socket://HOST:PORT or rfc2217://HOST:PORT), or a serial device's own name as it appears
// in /dev (ttyUSB0, ttyS1, ttyACM0, rfcomm0, and COM1 as it is named elsewhere). Anything
// else can only be a station; where the book has no such station it is an error, never
// /dev/NAME.
namespace PortLikeName {

bool matches(const QString& name);

// The rule in words, for messages.
QString description();

} // namespace PortLikeName
