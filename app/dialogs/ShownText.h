#pragma once

#include <QString>

// Texts of the libraries, written for nuvctl's "nuvctl: ..." lines, as a dialog shows them.
namespace ShownText {

// A sentence: its first letter a capital, a full stop at its end unless it ends in one (or
// in ! ? …). Empty stays empty.
QString sentence(const QString& text);

} // namespace ShownText
