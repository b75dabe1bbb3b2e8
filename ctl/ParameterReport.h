#pragma once

#include "ParameterSet.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

struct ParameterFieldEntry;

// A parameter set as people and scripts read it, by the stable field names of
// ParameterFieldTable. Reserved positions are shown as the bytes they hold, in hex.
namespace ParameterReport {

// One line a field (name, value, unit) and one a run of reserved positions, in position order.
QString text(const ParameterSet& set);

// {"offset_x": -82000, "display_light": true, ..., "reserved": [{"position": 0, "byte": "00"},
// ...]} Numbers and the output format are numbers, flags are booleans.
QJsonObject json(const ParameterSet& set);
// The keys json() uses besides the field names.
inline constexpr const char* ReservedKey = "reserved";
inline constexpr const char* PositionKey = "position";
inline constexpr const char* ByteKey = "byte";

// "name: old -> new" for every field whose bytes differ, and "reserved N: 00 -> 01" for every
// reserved position that differs; empty when the sets are equal.
QStringList differences(const ParameterSet& a, const ParameterSet& b);

// A field's value with its unit, as show and diff print it. A flag byte other than 0 or 1
// (off to the device) and an output format without an item say so.
QString displayValue(const ParameterFieldEntry& field, const ParameterSet& set);

} // namespace ParameterReport
