#pragma once

#include "ParameterFields.h"
#include "ParameterSet.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <span>
#include <vector>

// Stable names for the parameter fields, for everything outside the window that names a field
// (the command line's show, diff and set, its JSON keys, scripts kept under version control).
// The names are documented in the manual page; never rename one.
//
// Values go through the window's own form binding (ParameterSetToForm / FormToParameterSet),
// so a text becomes the same bytes here as when typed into the window's field.
struct ParameterFieldEntry
{
    enum class Kind
    {
        Number, // a text field or spin field: decimal text, converted like the window does
        Flag,   // a check box: on or off
        Choice, // the output format selector: the index of its item
    };

    const char* name;
    std::size_t position; // first byte
    std::size_t width;    // bytes: 1, 2 or 4
    Kind kind;
    const char* unit; // "nT", "%", "s" or ""
    const char* meaning;
    // The window field that shows the value (Number and Flag kinds).
    QString* (*text)(ParameterFields&);
    bool* (*flag)(ParameterFields&);
};

namespace ParameterFieldTable {

// Every field, in the order of its position in the parameter set.
std::span<const ParameterFieldEntry> entries();
// nullptr when no field has that name (names are matched exactly).
const ParameterFieldEntry* find(QStringView name);

// Positions no field covers; the program never interprets them.
std::vector<std::size_t> reservedPositions();

// The value as the window shows it: decimal for numbers; "on" or "off" for flags; for the
// output format the stored byte in decimal (the window shows no item above 3).
QString valueText(const ParameterFieldEntry& field, const ParameterSet& set);
// Flags: whether the byte means on (only exactly 1 does).
bool flagValue(const ParameterFieldEntry& field, const ParameterSet& set);
// Numbers and the output format: the value as a number.
qint64 numberValue(const ParameterFieldEntry& field, const ParameterSet& set);

enum class SetResult
{
    Ok,
    NotAFlag,   // a flag takes on/off, 1/0, true/false, yes/no
    NotAChoice, // the output format takes an item index, 0 to 3
};
// Sets one field from text. Numbers go through the window's lenient integer conversion and
// never fail (see IntegerText::toInt); flags and the output format accept only their values.
// Only the field's own positions change: other bytes stay exactly as they were, even values
// the window would rewrite when it collects all its fields (a flag byte of 2, a format of 9).
SetResult setFromText(const ParameterFieldEntry& field, ParameterSet& set, const QString& text);

} // namespace ParameterFieldTable
