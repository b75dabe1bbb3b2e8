#pragma once

#include <QString>

// A name from outside (a file name, a station's name, a port) as both front ends show it in
// a title or a message: control characters (a newline, a tab, an escape) and the marks that
// turn the direction of text (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C) are
// written as escapes ("\n", "\u202E"), so a name cannot break a line, move the text around
// it or pass for another name. Everything else, other scripts among it, stays as it is.
namespace ShownName {

QString of(const QString& name);

} // namespace ShownName
