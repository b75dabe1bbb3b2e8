#pragma once

#include "ParameterSet.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <span>
#include <vector>

// The one description of every parameter field: its stable name, where it lies in the
// parameter set, how wide and of which kind it is, what the window's widget may take, its
// factory default and the object name of that widget. The form binding, the defaults,
// nuvctl's show, diff, set and JSON, and the window's copying between its widgets and the set
// all go through this table, so a new field is one row here plus its widget in the form (and
// its line in nuvctl's manual page).
//
// The names are those nuvctl prints and takes and scripts keep under version control: never
// rename one.
struct ParameterFieldEntry
{
    enum class Kind
    {
        Number, // a text field or spin field: decimal text, converted like the window does
        Flag,   // a check box: on or off
        Choice, // a selector of items: the index of the item
    };

    const char* name;
    std::size_t position; // first byte
    std::size_t width;    // bytes: 1 (unsigned), 2 (unsigned, big-endian) or 4 (signed, big-endian)
    Kind kind;
    const char* unit; // "nT", "%", "s" or ""
    // What the operator can enter: a spin field's limits (both 0 for free text), and the
    // characters that may be typed into a text field (0: no limit). Neither binds what the
    // program shows.
    int minimum;
    int maximum;
    int typingLimit;
    // The factory default as the field holds it: a number's text, "1" or "0" for a flag, the
    // item's index for a choice.
    const char* byDefault;
    // A choice's items in index order (untranslated, context "ParameterFields"); none else.
    std::span<const char* const> items;
    // The object name of the window's widget for the field.
    const char* widget;
};

namespace ParameterFieldTable {

// Every field, in the order of its position in the parameter set.
std::span<const ParameterFieldEntry> entries();
// nullptr when no field has that name (names are matched exactly).
const ParameterFieldEntry* find(QStringView name);
// nullptr when no field is shown by a widget of that object name.
const ParameterFieldEntry* findWidget(QStringView objectName);
// The field's place in entries().
std::size_t indexOf(const ParameterFieldEntry& field);

// Positions no field covers; the program never interprets them.
std::vector<std::size_t> reservedPositions();

// A choice's items in index order, translated; the index is the byte stored.
QStringList items(const ParameterFieldEntry& field);

// The number a Number field's bytes hold: unsigned for 1 and 2 bytes, signed for 4.
std::int32_t storedNumber(const ParameterFieldEntry& field, const ParameterSet& set);
// Stores a number in the field's bytes, keeping only as many low bits as they hold.
void storeNumber(const ParameterFieldEntry& field, ParameterSet& set, std::int32_t value);

// The value as the window shows it: decimal for numbers; "on" or "off" for flags; for a
// choice the stored byte in decimal (the window shows no item for a byte past its items).
QString valueText(const ParameterFieldEntry& field, const ParameterSet& set);
// Flags: whether the byte means on (only exactly 1 does).
bool flagValue(const ParameterFieldEntry& field, const ParameterSet& set);
// Numbers and choices: the value as a number.
qint64 numberValue(const ParameterFieldEntry& field, const ParameterSet& set);

// The numbers a field takes when they are given exactly: what the window lets an operator
// enter (a spin field's limits; as many digits as a text field's typing limit allows), else
// all the field's bytes hold. A flag takes 0 to 1, a choice its item indexes.
struct Range
{
    qint64 minimum;
    qint64 maximum;
};
Range range(const ParameterFieldEntry& field);

enum class Conversion
{
    // A number must be whole decimal digits (a sign allowed) within the field's range: a
    // value the window's conversion would change is refused.
    Exact,
    // The window's integer conversion: never fails, keeps the low bits (IntegerText::toInt).
    Lenient,
};

enum class SetResult
{
    Ok,
    NotAFlag,   // a flag takes on/off, 1/0, true/false, yes/no
    NotAChoice, // a choice takes an item index
    NotInRange, // an exact number is not a whole number within range()
};
// Sets one field from text; flags and choices accept only their values. Only the field's own
// positions change: other bytes stay exactly as they were, even values the window would
// rewrite when it collects all its fields (a flag byte of 2, a format of 9).
SetResult setFromText(const ParameterFieldEntry& field, ParameterSet& set, const QString& text,
                      Conversion conversion = Conversion::Lenient);

} // namespace ParameterFieldTable
